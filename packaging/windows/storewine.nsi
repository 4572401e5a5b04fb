; The desk's installer for a venue's bar PCs (scripts/windows makes it):
; makensis -DVERSION=… -DDEPLOY=folder -DICON=storewine.ico -DOUT=file storewine.nsi
; Silent for venues with many PCs: storewine-setup-VERSION.exe /S
Unicode true
; The installer is of the desk's own width (-DX86 for the 32-bit desk).
!ifdef X86
Target x86-unicode
!define PROGRAMS "$PROGRAMFILES"
!else
Target amd64-unicode
!define PROGRAMS "$PROGRAMFILES64"
!endif
!include "MUI2.nsh"
!include "x64.nsh"

Name "存酒管理 ${VERSION}"
OutFile "${OUT}"
InstallDir "${PROGRAMS}\StoreWine"
InstallDirRegKey HKLM "Software\StoreWine" "InstallDir"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\StoreWine"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

!ifndef X86
Function .onInit
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd
!endif

Section "存酒管理"
  SetOutPath "$INSTDIR"
  ; An upgrade replaces the programs; the venue's sysconf.ini and anything
  ; else beside them stay as they are.
  File /r "${DEPLOY}\*.*"
  File "/oname=storewine.ico" "${ICON}"
  IfFileExists "$INSTDIR\sysconf.ini" +2 0
    File "sysconf.ini"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  SetShellVarContext all
  CreateShortcut "$SMPROGRAMS\存酒管理.lnk" "$INSTDIR\storewine.exe" "" "$INSTDIR\storewine.ico"
  WriteRegStr HKLM "Software\StoreWine" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "存酒管理"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\storewine.ico"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; What the installer put there goes; sysconf.ini and the venue's data stay.
Section "Uninstall"
  Delete "$INSTDIR\*.exe"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\storewine.ico"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\sqldrivers"
  RMDir /r "$INSTDIR\imageformats"
  RMDir /r "$INSTDIR\translations"
  SetShellVarContext all
  Delete "$SMPROGRAMS\存酒管理.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\StoreWine"
  RMDir "$INSTDIR"
SectionEnd
