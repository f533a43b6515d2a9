// The numbering change of 1 July 2001 as plain data. Every text stands exactly
// as the operator's published table has it, slips included (row 8's
// "Dunakská", "Bánska" in rows 1-2, "ramci" in row 7, the missing blanks in
// rows 24-28, the trailing blank of row 16): the program has always shown them
// so, and users compare against the printed list.
#include "renumbering/renumbering.h"
#include "renumbering/todays_plan.h"

namespace renumbering {

// clang-format off
const std::array<RenumberingRow, 46> RenumberingTable = {{
    // OldPrefix, OldUto, NewUto, NewPrefix, LocalCalls
    {"088", "088 - Banská Bystrica", "048 - Banská Bystrica", "048", "Bánska Bystrica, Brezno"},  // 1
    {"0867", "0867 - Brezno", "048 - Banská Bystrica", "048", "Bánska Bystrica, Brezno"},  // 2
    {"0935", "0935 - Bardejov", "054 - Bardejov", "054", "Bardejov, Giraltovce, Stropkov, Svidník"},  // 3
    {"0936", "0936 - Giraltovce", "054 - Bardejov", "054", "Bardejov, Giraltovce, Stropkov, Svidník"},  // 4
    {"0938", "0938 - Stropkov", "054 - Bardejov", "054", "Bardejov, Giraltovce, Stropkov, Svidník"},  // 5
    {"0937", "0937 - Svidník", "054 - Bardejov", "054", "Bardejov, Giraltovce, Stropkov, Svidník"},  // 6
    {"07", "07 - Bratislava", "02 - Bratislava", "02", "len v ramci Bratislavy"},  // 7
    {"0709", "0709 - Dunajská streda", "031 - Dunakská Streda", "031", "Dunajská Streda, Galanta, Šaľa, Šamorín"},  // 8
    {"0707", "0707 - Galanta", "031 - Dunajská Streda", "031", "Dunajská Streda, Galanta, Šaľa, Šamorín"},  // 9
    {"0706", "0706 - Šaľa", "031 - Dunajská Streda", "031", "Dunajská Streda, Galanta, Šaľa, Šamorín"},  // 10
    {"0708", "0708 - Šamorín", "031 - Dunajská Streda", "031", "Dunajská Streda, Galanta, Šaľa, Šamorín"},  // 11
    {"0933", "0933 - Humenné", "057 - Humenné", "057", "Humenné, Medzilaborce, Snina, Vranov nad Topľou"},  // 12
    {"0939", "0939 - Medzilaborce", "057 - Humenné", "057", "Humenné, Medzilaborce, Snina, Vranov nad Topľou"},  // 13
    {"0932", "0932 - Snina", "057 - Humenné", "057", "Humenné, Medzilaborce, Snina, Vranov nad Topľou"},  // 14
    {"0931", "0931 - Vranov nad Topľou", "057 - Humenné", "057", "Humenné, Medzilaborce, Snina, Vranov nad Topľou"},  // 15
    {"0943", "0943 - Moldava nad Bodvou ", "055 - Moldava nad Bodvou", "055", "Moldava nad Bodvou, Košice"},  // 16
    {"095", "095 - Košice", "055 - Moldava nad Bodvou", "055", "Moldava nad Bodvou, Košice"},  // 17
    {"087", "087 - Nitra", "037 - Nitra", "037", "Nitra, Zlaté Moravce"},  // 18
    {"0814", "0814 - Zlaté Moravce", "037 - Nitra", "037", "Nitra, Zlaté Moravce"},  // 19
    {"0818", "0818 - Hurbanovo", "035 - Nové Zámky", "035", "Hurbanovo, Komárno, Nové Zámky, Šurany"},  // 20
    {"0819", "0819 - Komárno", "035 - Nové Zámky", "035", "Hurbanovo, Komárno, Nové Zámky, Šurany"},  // 21
    {"0817", "0817 - Nové Zámky", "035 - Nové Zámky", "035", "Hurbanovo, Komárno, Nové Zámky, Šurany"},  // 22
    {"0816", "0816 - Šurany", "035 - Nové Zámky", "035", "Hurbanovo, Komárno, Nové Zámky, Šurany"},  // 23
    {"0968", "0968 - Kežmarok", "052 - Poprad", "052", "Kežmarok,Poprad,Spišská Stará Ves,St. Ľuboňa,St. Smokovec"},  // 24
    {"092", "092 - Poprad", "052 - Poprad", "052", "Kežmarok,Poprad,Spišská Stará Ves,St. Ľuboňa,St. Smokovec"},  // 25
    {"0964", "0964 - Spišská Stará Ves", "052 - Poprad", "052", "Kežmarok,Poprad,Spišská Stará Ves,St. Ľuboňa,St. Smokovec"},  // 26
    {"0963", "0963 - Stará Ľubovňa", "052 - Poprad", "052", "Kežmarok,Poprad,Spišská Stará Ves,St. Ľuboňa,St. Smokovec"},  // 27
    {"0969", "0969 - Starý Smokovec", "052 - Poprad", "052", "Kežmarok,Poprad,Spišská Stará Ves,St. Ľuboňa,St. Smokovec"},  // 28
    {"0827", "0827 - Dubnica nad Váhom", "042 - Považská Bystrica", "042", "Dubnica nad Váhom, Považská Bystrica, Púchov"},  // 29
    {"0822", "0822 - Považská Bystrica", "042 - Považská Bystrica", "042", "Dubnica nad Váhom, Považská Bystrica, Púchov"},  // 30
    {"0825", "0825 - Púchov", "042 - Považská Bystrica", "042", "Dubnica nad Váhom, Považská Bystrica, Púchov"},  // 31
    {"091", "091 - Prešov", "051 - Prešov", "051", "Prešov, Sabinov"},  // 32
    {"0934", "0934 - Sabinov", "051 - Prešov", "051", "Prešov, Sabinov"},  // 33
    {"0862", "0862 - Prievidza", "046 - Prievidza", "046", "len v rámci Prievidze"},  // 34
    {"0941", "0941 - Revúca", "058 - Rožňava", "058", "Revúca, Rožňava"},  // 35
    {"0942", "0942 - Rožňava", "058 - Rožňava", "058", "Revúca, Rožňava"},  // 36
    {"0801", "0801 - Holíč", "034 - Senica", "034", "Holíč, Malacky, Senica"},  // 37
    {"0703", "0703 - Malacky", "034 - Senica", "034", "Holíč, Malacky, Senica"},  // 38
    {"0802", "0802 - Senica", "034 - Senica", "034", "Holíč, Malacky, Senica"},  // 39
    {"0944", "0944 - Gelnica", "053 - Spišská Nová Ves", "053", "Gelnica, Levoča, Spišská Nová Ves"},  // 40
    {"0966", "0966 - Levoča", "053 - Spišská Nová Ves", "053", "Gelnica, Levoča, Spišská Nová Ves"},  // 41
    {"0965", "0965 - Spišská Nová Ves", "053 - Spišská Nová Ves", "053", "Gelnica, Levoča, Spišská Nová Ves"},  // 42
    {"0813", "0813 - Levice", "036 - Levice", "036", "Levice, Šahy, Štúrovo, Želiezovce"},  // 43
    {"0812", "0812 - Šahy", "036 - Levice", "036", "Levice, Šahy, Štúrovo, Želiezovce"},  // 44
    {"0810", "0810 - Štúrovo", "036 - Levice", "036", "Levice, Šahy, Štúrovo, Želiezovce"},  // 45
    {"0811", "0811 - Želiezovce", "036 - Levice", "036", "Levice, Šahy, Štúrovo, Želiezovce"},  // 46
}};

// These are the distinct NewPrefix values of RenumberingTable, in the order they first appear
// there, so a row given a different new prefix needs its entry here too, or that prefix typed back
// would classify as unknown. PrefixIndex takes an entry only if it is 0 and one to three digits:
// "048" gets slot (3 - 2) * 1000 + 48 = 1048. One entry of another shape turns the index off for
// all three tables and leaves every look-up to the scans. The count must match the declaration in
// renumbering.h; a count above the entries listed leaves empty texts, which do the same and make
// an empty prefix pass as new.
const std::array<std::string_view, 16> NewPrefixes = {
    "048", "054", "02", "031", "057", "055", "037", "035",
    "052", "042", "051", "046", "058", "034", "053", "036",
};

// Looked up last, after the old and new prefixes, and matched as whole texts: "0905" is found at
// slot (4 - 2) * 1000 + 905 = 2905, while "0906" is not listed and classifies as unknown, although
// TodaysPlan has a mobile range 090[1-8]. The two tables serve separate look-ups, so a change in
// one does not reach the other. For an entry here ConvertNumber returns the prefix as it stands,
// with both UTO lines holding just their labels. The local number stays as typed because no rule
// in LocalNumberRules names a mobile prefix; a rule that did would lengthen it, since the rules
// are tried whatever the class.
const std::array<std::string_view, 4> MobilePrefixes = {"0905", "0903", "0904", "0907"};

// Tested in this order; both ends of every band are excluded.
const std::array<LocalNumberRule, 4> LocalNumberRules = {{
    // OldPrefix, Above, Below, LeadDigits
    {"0814", 20000, 39999, "63"},    // 20001 .. 39998
    {"0814", 400000, 499999, "6"},   // 400001 .. 499998
    {"087", 30000, 39999, "73"},     // 30001 .. 39998
    {"087", 400000, 499999, "7"},    // 400001 .. 499998
}};
// clang-format on

// Today's plan, as the national plan of 2022 has it (libphonenumber's
// metadata for SK, release 8.12.57): every range with its prefix and length.
// No range holds a number of another.
// clang-format off
const std::array<TodaysRange, 22> TodaysPlan = {{
    // Fixed line: Bratislava 02 and eight digits, the other areas 0xx and
    // seven; short numbers 02 16xxxx, 02 1[67]xxx, 0xx 1[67]xxx, 0xx 16xx.
    {.Lead = "02[2-9]", .PrefixLength = 2, .NationalLength = 10, .Type = NumberType::FixedLine},
    {.Lead = "0216", .PrefixLength = 2, .NationalLength = 8, .Type = NumberType::FixedLine},
    {.Lead = "021[67]", .PrefixLength = 2, .NationalLength = 7, .Type = NumberType::FixedLine},
    {.Lead = "0[3-5][1-8]", .PrefixLength = 3, .NationalLength = 10, .Type = NumberType::FixedLine},
    {.Lead = "0[3-5][1-8]1[67]", .PrefixLength = 3, .NationalLength = 8, .Type = NumberType::FixedLine},
    {.Lead = "0[3-5][1-8]16", .PrefixLength = 3, .NationalLength = 7, .Type = NumberType::FixedLine},
    {.Lead = "0819", .PrefixLength = 4, .NationalLength = 10, .Type = NumberType::FixedLine},
    {.Lead = "0601[1-5]", .PrefixLength = 4, .NationalLength = 10, .Type = NumberType::FixedLine},
    // Mobile.
    {.Lead = "090[1-8]", .PrefixLength = 4, .NationalLength = 10, .Type = NumberType::Mobile},
    {.Lead = "0909[1-9]", .PrefixLength = 4, .NationalLength = 10, .Type = NumberType::Mobile},
    {.Lead = "091[0-24-9]", .PrefixLength = 4, .NationalLength = 10, .Type = NumberType::Mobile},
    {.Lead = "094[03-57-9]", .PrefixLength = 4, .NationalLength = 10, .Type = NumberType::Mobile},
    {.Lead = "095", .PrefixLength = 4, .NationalLength = 10, .Type = NumberType::Mobile},
    // Services.
    {.Lead = "0800", .PrefixLength = 4, .NationalLength = 10, .Type = NumberType::TollFree},
    {.Lead = "0900", .PrefixLength = 4, .NationalLength = 10, .Type = NumberType::PremiumRate},
    {.Lead = "09[78]", .PrefixLength = 4, .NationalLength = 10, .Type = NumberType::PremiumRate},
    {.Lead = "08[5-9]", .PrefixLength = 4, .NationalLength = 10, .Type = NumberType::SharedCost},
    {.Lead = "0602", .PrefixLength = 4, .NationalLength = 10, .Type = NumberType::Voip},
    {.Lead = "065[0-4]", .PrefixLength = 4, .NationalLength = 10, .Type = NumberType::Voip},
    {.Lead = "069[0-6]", .PrefixLength = 4, .NationalLength = 10, .Type = NumberType::Voip},
    {.Lead = "096", .PrefixLength = 4, .NationalLength = 10, .Type = NumberType::Uan},
    {.Lead = "09090", .PrefixLength = 5, .NationalLength = 8, .Type = NumberType::Pager},
}};
// clang-format on

}  // namespace renumbering
