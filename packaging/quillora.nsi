; Quillora's setup program, made by scripts/package.sh:
;   makensis -DVERSION=1.0.0 -DARCH=x64|x86 -DSTAGE=FOLDER -DOUTFILE=SETUP.exe quillora.nsi
; FOLDER holds the files of one architecture: quillora.exe and its hook library qvh.dll.
;
; For the current user by default (no administrator rights: into the user's own programs
; folder), for all users on request (the install-mode page, or /AllUsers). The user's data
; folder (%LOCALAPPDATA%\Marnwick\Quillora) is never touched by installing or upgrading; the
; uninstaller asks before removing it and keeps it when silent (/S).
;
; Command line: /S silent, /AllUsers or /CurrentUser, /AutoRun (start with Windows),
; /D=FOLDER (last) the program folder.

Unicode true
!if "${ARCH}" == "x64"
  Target amd64-unicode
  !define MULTIUSER_USE_PROGRAMFILES64
!else if "${ARCH}" == "x86"
  Target x86-unicode
!else
  !error "ARCH must be x64 or x86"
!endif
SetCompressor /SOLID lzma

!define PUBLISHER "Marnwick"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillora"
; The value the program's own "start with Windows" preference writes.
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "Quillora"
; The running program's main window and the message that ends it as File > Exit does.
!define MAIN_WINDOW_CLASS "TFormMain"
!define EXIT_INSTANCE_MESSAGE 1265
!define SINGLE_INSTANCE_MUTEX "Local\Quillora.SingleInstance"

Name "Quillora"
Caption "Quillora ${VERSION} Setup"
OutFile "${OUTFILE}"
BrandingText "Quillora ${VERSION}"
ShowInstDetails show
ShowUninstDetails show
; Drawn at the system's DPI instead of scaled up blurred.
ManifestDPIAware true

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Quillora"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "Quillora ${VERSION} setup (${ARCH})"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (C) ${PUBLISHER}"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "Quillora"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallMode"
!define MULTIUSER_MUI
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh

!define MUI_ABORTWARNING
; The description under the list, which then has room for the components' names.
!define MUI_COMPONENTSPAGE_SMALLDESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\quillora.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Quillora now"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Asks a running Quillora (an installed or a portable copy: one runs per session) to exit
; and waits until it has, so that its files can be replaced or removed.
!macro CLOSE_RUNNING_QUILLORA PREFIX
Function ${PREFIX}CloseRunningQuillora
  FindWindow $0 "${MAIN_WINDOW_CLASS}"
  ${If} $0 == 0
    Return
  ${EndIf}
  DetailPrint "Asking the running Quillora to exit..."
  SendMessage $0 ${EXIT_INSTANCE_MESSAGE} 0 0 /TIMEOUT=10000
  ; Its window goes once it has saved; the process gives the one-instance mutex back last.
  StrCpy $1 0
  ${DoWhile} $1 < 300
    FindWindow $0 "${MAIN_WINDOW_CLASS}"
    ${If} $0 == 0
      ${Break}
    ${EndIf}
    Sleep 100
    IntOp $1 $1 + 1
  ${Loop}
  ${If} $0 != 0
    MessageBox MB_OK|MB_ICONSTOP "Quillora is still running. Please exit it (File > Exit) and start the setup again." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${SINGLE_INSTANCE_MUTEX}") p .r2'
  ${If} $2 P<> 0
    System::Call 'kernel32::WaitForSingleObject(p r2, i 30000) i .r3'
    ${If} $3 == 0
    ${OrIf} $3 == 128
      System::Call 'kernel32::ReleaseMutex(p r2)'
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r2)'
  ${EndIf}
  ; The program file stays locked until the process has ended.
  StrCpy $1 0
  ${DoWhile} $1 < 100
    ClearErrors
    FileOpen $4 "$INSTDIR\quillora.exe" a
    ${IfNot} ${Errors}
      FileClose $4
      ${Break}
    ${EndIf}
    ${IfNot} ${FileExists} "$INSTDIR\quillora.exe"
      ${Break}
    ${EndIf}
    Sleep 100
    IntOp $1 $1 + 1
  ${Loop}
  DetailPrint "Quillora has exited."
FunctionEnd
!macroend
!insertmacro CLOSE_RUNNING_QUILLORA ""
!insertmacro CLOSE_RUNNING_QUILLORA "un."

Section "Quillora (required)" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  Call CloseRunningQuillora
  File "${STAGE}/quillora.exe"
  File "${STAGE}/qvh.dll"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\Quillora.lnk" "$INSTDIR\quillora.exe" "" "$INSTDIR\quillora.exe" 0 SW_SHOWNORMAL "" "Quillora"

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Quillora"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quillora.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallMode" "$MultiUser.InstallMode"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section /o "Start Quillora with Windows" SecAutoRun
  ; The current user's, as the program's own preference writes it (also for all users).
  WriteRegStr HKCU "${RUN_KEY}" "${RUN_VALUE}" '"$INSTDIR\quillora.exe" -autorun'
SectionEnd

LangString DESC_SecProgram ${LANG_ENGLISH} "The program and its keyboard hook library."
LangString DESC_SecAutoRun ${LANG_ENGLISH} "Start Quillora in the notification area when you log on to Windows."
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} $(DESC_SecProgram)
  !insertmacro MUI_DESCRIPTION_TEXT ${SecAutoRun} $(DESC_SecAutoRun)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  !insertmacro MULTIUSER_INIT
  ; Starting with Windows is preselected when it is on already, or asked for by /AutoRun.
  ReadRegStr $0 HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${GetParameters} $1
  ClearErrors
  ${GetOptions} $1 "/AutoRun" $2
  ${If} $0 != ""
  ${OrIfNot} ${Errors}
    !insertmacro SelectSection ${SecAutoRun}
  ${EndIf}
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Uninstall"
  Call un.CloseRunningQuillora
  Delete "$INSTDIR\quillora.exe"
  Delete "$INSTDIR\qvh.dll"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Quillora.lnk"
  ; The Run value goes when it starts this copy (StrCmp ignores case); another copy's stays.
  ReadRegStr $0 HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${If} $0 == '"$INSTDIR\quillora.exe" -autorun'
    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${EndIf}
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"

  ; The data is the user's own, also after an all-users install: kept unless the user says so.
  SetShellVarContext current
  ${If} ${FileExists} "$LOCALAPPDATA\Marnwick\Quillora\*.*"
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
      "Do you also want to remove your Quillora data (your actions, clips and preferences)?$\r$\n$\r$\n$LOCALAPPDATA\Marnwick\Quillora$\r$\n$\r$\nChoose No to keep it for a later installation." \
      /SD IDNO IDNO keep_data
    RMDir /r "$LOCALAPPDATA\Marnwick\Quillora"
    RMDir "$LOCALAPPDATA\Marnwick"
    keep_data:
  ${EndIf}
SectionEnd
