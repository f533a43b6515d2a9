// The built precislovanie.exe: its version record, its icon, its kind of
// file and its start and end as a process of its own.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "tests/win32/program_path.h"
#include "ui/texts.h"
#include "ui/win32/resource.h"
#include "ui/win32/utf16.h"

namespace {

// Set once by main before the tests run and only read afterwards. It is still empty while static
// objects are initialised, so nothing may ask for it that early.
std::wstring programPath;

}  // namespace

const std::wstring& ProgramPath() {
  return programPath;
}

namespace {

// Accepts both kinds of slash, as the path comes from the command line. A path without any is
// returned whole.
std::wstring FileName(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Keeps a copy of the file's version block and looks values up in it. The pointers that Fixed and
// Query return lead into data_, so they are valid only as long as the record is.
class VersionRecord {
 public:
  // The size has to be asked for first, to make room for the block. If either call fails, data_
  // ends up empty, and that is the sign Present goes by.
  explicit VersionRecord(const std::wstring& path) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    data_.resize(size);
    if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, data_.data())) data_.clear();
  }
  // To be checked before any lookup, since Query passes the block on without testing whether it is
  // empty.
  bool Present() const { return !data_.empty(); }

  const VS_FIXEDFILEINFO* Fixed() const {
    return static_cast<const VS_FIXEDFILEINFO*>(Query(L"\\"));
  }
  // The block stores pairs of words, language first and code page second. Each pair is packed with
  // the language in the high word, so 0x0409 and 1200 become 0x040904B0, the same digits that name
  // the string table in String.
  std::vector<DWORD> Translations() const {
    UINT size = 0;
    const void* value = Query(L"\\VarFileInfo\\Translation", &size);
    if (value == nullptr) return {};
    const auto* words = static_cast<const WORD*>(value);
    std::vector<DWORD> translations;
    // Steps by pairs and needs both words of a pair within the size, so a single word left over at
    // the end is not read.
    for (UINT i = 0; i + 1 < size / sizeof(WORD); i += 2) {
      translations.push_back(MAKELONG(words[i + 1], words[i]));
    }
    return translations;
  }
  // Gives "<missing>" for a name that isn't there, so that a test can tell it from a value that is
  // present but empty.
  std::wstring String(const wchar_t* name) const {
    UINT size = 0;
    const void* value =
        Query((std::wstring(L"\\StringFileInfo\\040904B0\\") + name).c_str(), &size);
    if (value == nullptr || size == 0) return L"<missing>";
    return std::wstring(static_cast<const wchar_t*>(value));
  }

 private:
  // The length is optional for callers that need only the pointer. On failure it returns null and
  // leaves *size as the caller set it.
  const void* Query(const wchar_t* path, UINT* size = nullptr) const {
    void* value = nullptr;
    UINT length = 0;
    auto* data = const_cast<unsigned char*>(data_.data());
    if (!VerQueryValueW(data, path, &value, &length)) return nullptr;
    if (size != nullptr) *size = length;
    return value;
  }
  std::vector<unsigned char> data_;
};

TEST(ProgramFileTest, CarriesTheVersionRecord) {
  const VersionRecord record(ProgramPath());
  ASSERT_TRUE(record.Present());
  const VS_FIXEDFILEINFO* fixed = record.Fixed();
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // MAKELONG takes the low word first, so the major version lands in the high word: version 1.2
  // would be 0x00010002. The patch and tweak numbers are packed the same way.
  EXPECT_EQ(fixed->dwFileVersionMS,
            MAKELONG(PRECISLOVANIE_VERSION_MINOR, PRECISLOVANIE_VERSION_MAJOR));
  EXPECT_EQ(fixed->dwFileVersionLS,
            MAKELONG(PRECISLOVANIE_VERSION_TWEAK, PRECISLOVANIE_VERSION_PATCH));
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u);  // no debug, no pre-release

  // US English, Unicode.
  EXPECT_EQ(record.Translations(), std::vector<DWORD>{MAKELONG(1200, 0x0409)});
  // The empty wide literal joins with the macro's narrow one and makes the whole literal wide,
  // which works only while the macro is a plain string literal.
  EXPECT_EQ(record.String(L"FileVersion"), L"" PRECISLOVANIE_VERSION_TEXT);
  EXPECT_EQ(record.String(L"ProductVersion"), L"" PRECISLOVANIE_VERSION_TEXT);
  EXPECT_EQ(record.String(L"OriginalFilename"), FileName(ProgramPath()));
  // The internal name is the file name without its extension, so a copy of the program under
  // another name fails here and on the line before.
  EXPECT_EQ(record.String(L"InternalName") + L".exe", FileName(ProgramPath()));
  EXPECT_EQ(record.String(L"FileDescription"), ui::win32::Widen(PRECISLOVANIE_DESCRIPTION));
  for (const wchar_t* name : {L"CompanyName", L"ProductName"}) {
    const std::wstring value = record.String(name);
    EXPECT_NE(value, L"<missing>") << name;
    EXPECT_FALSE(value.empty()) << name;
  }
}

// The icon group (GRPICONDIR) and its entries, as stored in RT_GROUP_ICON.
#pragma pack(push, 2)
struct IconGroupEntry {
  BYTE Width;
  BYTE Height;
  BYTE ColourCount;
  BYTE Reserved;
  WORD Planes;
  WORD BitCount;
  DWORD BytesInResource;
  // The number of the RT_ICON resource that holds the image. The packing of 2 keeps an entry at 14
  // bytes; with default alignment it would take 16, and the entries after the first would be read
  // from the wrong place.
  WORD Id;
};
struct IconGroupHeader {
  WORD Reserved;
  WORD Type;
  WORD Count;
};
#pragma pack(pop)

// Maps the program as data for each test, so its resources can be read without running any of its
// code.
class ProgramResources : public testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExW(ProgramPath().c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr) << GetLastError();
  }
  void TearDown() override {
    // TearDown also runs when the assertion in SetUp has failed, and then there is no module to
    // free.
    if (module_ != nullptr) FreeLibrary(module_);
  }
  // Returns null and leaves *size alone if the resource isn't found. The pointer leads into the
  // mapped module, so it needs no freeing but is valid only until TearDown.
  const void* Resource(const wchar_t* type, const wchar_t* name, DWORD* size) const {
    // FindResourceW takes the name before the type, the reverse of this method's order.
    HRSRC found = FindResourceW(module_, name, type);
    if (found == nullptr) return nullptr;
    *size = SizeofResource(module_, found);
    return LockResource(LoadResource(module_, found));
  }
  HMODULE module_ = nullptr;
};

TEST_F(ProgramResources, IconHasThreeImagesWithTheirMasks) {
  DWORD size = 0;
  const auto* group = static_cast<const IconGroupHeader*>(Resource(
      MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, MAKEINTRESOURCEW(IDI_PRECISLOVANIE), &size));
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->Type, 1);
  ASSERT_EQ(group->Count, 3);
  // Makes sure that the header and three entries, 6 + 3 * 14 = 48 bytes, are really there before
  // the entries are read.
  ASSERT_GE(size, sizeof(IconGroupHeader) + 3 * sizeof(IconGroupEntry));
  const auto* entries = reinterpret_cast<const IconGroupEntry*>(group + 1);

  struct Image {
    int Size;
    int BitCount;
    int Colours;
  };
  // Compared by position, so the order of the images in the icon matters as well.
  const Image expected[] = {{32, 1, 2}, {32, 4, 16}, {16, 4, 16}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const IconGroupEntry& entry = entries[i];
    EXPECT_EQ(entry.Width, expected[i].Size);
    EXPECT_EQ(entry.Height, expected[i].Size);
    EXPECT_EQ(entry.ColourCount, expected[i].Colours);
    EXPECT_EQ(entry.BitCount, expected[i].BitCount);

    DWORD imageSize = 0;
    const auto* image = static_cast<const BITMAPINFOHEADER*>(
        Resource(MAKEINTRESOURCEW(3) /* RT_ICON */, MAKEINTRESOURCEW(entry.Id), &imageSize));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(imageSize, entry.BytesInResource);
    ASSERT_GE(imageSize, sizeof(BITMAPINFOHEADER));
    EXPECT_EQ(image->biWidth, expected[i].Size);
    // Colour bits and AND mask, one above the other.
    EXPECT_EQ(image->biHeight, 2 * expected[i].Size);
    EXPECT_EQ(image->biBitCount, expected[i].BitCount);
    // Rows of a bitmap are padded to 32 bits: 16 pixels of 4 bits fill 8 bytes exactly, while 16
    // pixels of 1 bit take 4 bytes instead of 2.
    const auto rowBytes = [](int width, int bits) { return ((width * bits + 31) / 32) * 4; };
    // Header, palette of 4 bytes a colour, then colour and mask rows. For 32 pixels with 4 bits:
    // 40 + 16 * 4 + (16 + 4) * 32 = 744 bytes.
    const DWORD expectedSize =
        sizeof(BITMAPINFOHEADER) + (1u << expected[i].BitCount) * 4 +
        (rowBytes(expected[i].Size, expected[i].BitCount) + rowBytes(expected[i].Size, 1)) *
            expected[i].Size;
    EXPECT_EQ(imageSize, expectedSize);

    // The size alone doesn't prove an image usable, so Windows is asked to make an icon from it.
    // The handle belongs to the test, which destroys it.
    HICON icon = CreateIconFromResourceEx(
        reinterpret_cast<BYTE*>(const_cast<BITMAPINFOHEADER*>(image)), imageSize, TRUE, 0x00030000,
        expected[i].Size, expected[i].Size, LR_DEFAULTCOLOR);
    EXPECT_NE(icon, nullptr);
    if (icon != nullptr) DestroyIcon(icon);
  }
}

TEST_F(ProgramResources, ManifestAsksForThemedControlsAndDpiAwareness) {
  DWORD size = 0;
  const auto* manifest = static_cast<const char*>(
      Resource(MAKEINTRESOURCEW(24) /* RT_MANIFEST */, MAKEINTRESOURCEW(1), &size));
  ASSERT_NE(manifest, nullptr);
  // Built with the resource's size, because resource data isn't ended by a NUL.
  const std::string text(manifest, size);
  EXPECT_NE(text.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
            std::string::npos);
  EXPECT_NE(text.find("<dpiAware>true</dpiAware>"), std::string::npos);

  // And it takes effect: this test program carries the same resources.
  EXPECT_TRUE(IsProcessDPIAware());
  // The common controls in use are those of the side-by-side assembly of
  // version 6 (its DllGetVersion is no help: Wine's says 5 for both).
  HMODULE commonControls = GetModuleHandleW(L"comctl32.dll");
  // GetModuleHandleW finds only a library that is already loaded, which the call to
  // InitCommonControlsEx in main ensures.
  ASSERT_NE(commonControls, nullptr);
  std::wstring path(MAX_PATH, L'\0');
  // The call returns the number of characters written, and the resize cuts the unused rest of the
  // buffer off.
  path.resize(GetModuleFileNameW(commonControls, path.data(), MAX_PATH));
  // The search below is case-sensitive, while the case of a Windows path isn't fixed.
  std::transform(path.begin(), path.end(), path.begin(),
                 [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  EXPECT_NE(path.find(L"\\x86_microsoft.windows.common-controls_6595b64144ccf1df_6."),
            std::wstring::npos)
      << ui::win32::Narrow(path);
}

TEST(ProgramFileTest, IsA32BitGuiProgramNeedingNoMinGwDll) {
  // Maps the file as an image, with its sections at their virtual addresses, but loads none of its
  // imports. A plain data file mapping would keep the file's layout, and adding an address from
  // the headers to base would miss.
  HMODULE image = LoadLibraryExW(ProgramPath().c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  ASSERT_NE(image, nullptr) << GetLastError();
  const auto* base = reinterpret_cast<const BYTE*>(image);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  EXPECT_EQ(nt->FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
  EXPECT_EQ(nt->OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
  EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);

  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  ASSERT_NE(imports.VirtualAddress, 0u);
  std::vector<std::string> dlls;
  // The import table has no count; it ends with a descriptor of zeros, recognised here by its
  // Name.
  for (const auto* descriptor =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       descriptor->Name != 0; ++descriptor) {
    // Copied into a string because the name lies in the image, which is freed before the list is
    // examined.
    std::string name(reinterpret_cast<const char*>(base + descriptor->Name));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    dlls.push_back(name);
  }
  FreeLibrary(image);
  EXPECT_NE(std::find(dlls.begin(), dlls.end(), "user32.dll"), dlls.end());
  for (const std::string& dll : dlls) {
    // libstdc++-6.dll, libgcc_s_dw2-1.dll, libwinpthread-1.dll: linked in statically instead.
    EXPECT_NE(dll.rfind("lib", 0), 0u) << dll;
  }
}

TEST(ProgramFileTest, StartsWithItsWindowAndEndsWhenItIsClosed) {
  // Quoted so that a blank in the path doesn't end the program name. It is a string of its own
  // because CreateProcessW may write to the command line it is given.
  std::wstring commandLine = L"\"" + ProgramPath() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &process))
      << GetLastError();
  WaitForInputIdle(process.hProcess, 30000);

  const std::wstring caption = ui::win32::Widen(ui::texts::Caption);
  HWND window = nullptr;
  // Looks up to 300 times at intervals of 100 ms, about 30 seconds, and stops as soon as the
  // window is there.
  for (int attempt = 0; attempt < 300 && window == nullptr; ++attempt) {
    window = FindWindowW(L"PrecislovanieForm1", caption.c_str());
    if (window == nullptr) Sleep(100);
  }
  ASSERT_NE(window, nullptr);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  // The search by class and caption could also find the window of another running instance, and
  // that one must not be closed.
  EXPECT_EQ(owner, process.dwProcessId);
  EXPECT_TRUE(IsWindowVisible(window));

  // Posted rather than sent, so the test doesn't wait inside the window's own handling of the
  // message; the wait for the process follows with its own time limit.
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
  DWORD exitCode = STILL_ACTIVE;
  GetExitCodeProcess(process.hProcess, &exitCode);
  EXPECT_EQ(exitCode, 0u);
  // If the program didn't end in time it is stopped here, so that no process is left behind after
  // the failed test.
  if (exitCode == STILL_ACTIVE) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // InitGoogleTest has already taken its own options out of argv, so just the program's name and
  // the path should remain.
  if (argc != 2) {
    std::fprintf(stderr, "usage: win32_window_test [gtest options] PATH-OF-precislovanie.exe\n");
    return 2;
  }
  programPath = ui::win32::Widen(argv[1]);
  // The themed controls, as the program loads them.
  const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  // Has to come before the tests, as the one on the manifest looks for the loaded controls
  // library.
  InitCommonControlsEx(&controls);
  return RUN_ALL_TESTS();
}
