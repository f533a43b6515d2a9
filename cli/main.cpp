#include <iostream>

#include "prevod.h"

int main(int argc, char** argv) {
  return prevod::Run(argc, argv, std::cout, std::cerr);
}
