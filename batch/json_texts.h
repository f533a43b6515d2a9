// The five texts of a conversion as JSON members, named as ConversionResult
// names them: one spelling for every JSON answer.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "renumbering/renumbering.h"

namespace batch {

inline void AddConversionTexts(nlohmann::ordered_json& object,
                               const renumbering::ConversionResult& texts) {
  object["OldUtoLine"] = std::string(texts.OldUtoLine);
  object["NewUtoLine"] = std::string(texts.NewUtoLine);
  object["NewPrefix"] = std::string(texts.NewPrefix);
  object["NewLocalNumber"] = texts.NewLocalNumber;
  object["InfoLine"] = std::string(texts.InfoLine);
}

}  // namespace batch
