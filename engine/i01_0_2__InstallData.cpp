/*
 * Holds the install's settings: a default target below the program files folder, the folder an
 * earlier install registered, read when the settings are built, and the archive's path, cleared
 * when the unit finalizes. A check tells whether a target folder passes unchanged through the OEM
 * and ANSI code pages.
 */
#include "i01_0_2__InstallData.hpp"

#include "CodePages.hpp"
#include "ProductPaths.hpp"
#include "Registry.hpp"
#include "WinApi.hpp"
#include "lib_WindowsFileSystem.hpp"

TInstallData* InstallSettings = nullptr;
AnsiString ArchivePath;

TInstallData::TInstallData()
    : TargetFolder(AddTrailingBackslash(ProgramFilesFolder) + ProductSubfolder) {
  TRegistry registry;
  try {
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (registry.OpenKeyReadOnly(ProductKey) && registry.ValueExists(ProductPathValue))
      RegisteredFolder = registry.ReadString(ProductPathValue);
  } catch (const Exception&) {
    // A registry error counts as no earlier install, so no partly read folder is kept.
    RegisteredFolder.clear();
  }
}

bool TargetFolderFitsOemCodePage(const AnsiString& folder) {
  if (folder.empty()) return true;
  const WideString wide = FromCodePage(AnsiCodePage(), folder.data(), folder.size());
  AnsiString oem, ansi;
  // The folder must round-trip: from ANSI to UTF-16, exactly into the OEM page, and back to ANSI
  // unchanged.
  return ToCodePageExactly(OemCodePage(), wide, oem) && ToCodePageExactly(AnsiCodePage(), wide, ansi) &&
         ansi == folder;
}

static void i01_0_2__InstallData_Initialize() {}

static void i01_0_2__InstallData_Finalize() { ArchivePath.clear(); }

const TUnitInfo i01_0_2__InstallDataUnit = {"i01_0_2__InstallData", &i01_0_2__InstallData_Initialize, &i01_0_2__InstallData_Finalize};
