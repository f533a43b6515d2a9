// Every text of the main window that is not a conversion result.
#pragma once

#include <string_view>

#include "ui/contacts.h"

namespace ui::texts {

inline constexpr std::string_view Caption = "Slovenské telekomunikácie - Prečíslovanie  1.júl 2001";
inline constexpr std::string_view FrameCaption = "Prevod čísla";
inline constexpr std::string_view OldNumberCaption = "Staré číslo (do1.7.2001)";
inline constexpr std::string_view NewNumberCaption = "Nové číslo (od1.7.2001)";
inline constexpr std::string_view ConvertButton = "Prevod čísla";
inline constexpr std::string_view ExitButton = "Ukončenie";
inline constexpr std::string_view AboutButton = "?";

inline constexpr std::string_view OldUtoStart = "Staré UTO: ";
inline constexpr std::string_view NewUtoStart = "Nové UTO: ";
inline constexpr std::string_view InfoStart = "Miestne volania:";
inline constexpr std::string_view OldPrefixStart = "0814";
inline constexpr std::string_view OldLocalNumberStart = "0925";

// The about command: where the program is published, how to reach its
// authors (the build's setting), and that it is free.
inline constexpr std::string_view AboutWebAddress = contacts::WebAddress;
inline constexpr std::string_view AboutEmail = contacts::EmailLine;
inline constexpr std::string_view AboutCredit =
    "Program je zadarmo (freeware). Napísal tím Prečíslovanie.";

// Accessible names: what each control holds.
inline constexpr std::string_view NameOldPrefix = "Stará predvoľba";
inline constexpr std::string_view NameOldLocalNumber = "Staré miestne číslo";
inline constexpr std::string_view NameNewPrefix = "Nová predvoľba";
inline constexpr std::string_view NameNewLocalNumber = "Nové miestne číslo";
inline constexpr std::string_view NameOldUto = "Staré UTO";
inline constexpr std::string_view NameNewUto = "Nové UTO";
inline constexpr std::string_view NameInfo = "Informácia";
inline constexpr std::string_view NameConvert = "Prevod čísla";
inline constexpr std::string_view NameExit = "Ukončenie";
inline constexpr std::string_view NameAbout = "O programe";

}  // namespace ui::texts
