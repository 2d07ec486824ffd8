; The Windows installer of Tarn Paint, built by scripts/windows/installer.sh:
;   makensis -DVERSION=0.6 -DSTAGE=<programs and licences> -DICON=<tarn.ico> -DART=<wizard pictures>
;            -DOUTFILE=<setup.exe> installer.nsi
;
; It installs for the current user without administrator rights
; (%LOCALAPPDATA%\Programs\Tarn Paint, keys under HKCU). Run elevated, it
; offers an installation for every user of the computer (Program Files, keys
; under HKLM). Silent: /S, with /ALLUSERS for every user (elevated only).
; The user's own folder (%LOCALAPPDATA%\Quill Harbor\Tarn Paint: settings,
; rescue copies, brushes) is the program's; neither side touches it.

; A 64-bit installer, like the program: it also runs where Wine has no 32-bit half.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
; A window that spans both programs: the fonts each of them holds are packed once.
SetCompressorDictSize 64
RequestExecutionLevel user

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh

!ifndef VERSION | STAGE | OUTFILE | ICON | ART
  !error "VERSION, STAGE, OUTFILE, ICON and ART must be defined"
!endif

!define PRODUCT "Tarn Paint"
!define PUBLISHER "Quill Harbor"
!define EXE "tarn.exe"
!define UNINSTALLER "uninstall.exe"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TarnPaint"
!define APP_KEY "Software\${PUBLISHER}\${PRODUCT}"
!define CAPABILITIES "${APP_KEY}\Capabilities"
!define CLASSES "Software\Classes"
!define PROJECT_TYPE "TarnPaint.Project"
!define IMAGE_TYPE "TarnPaint.Image"
; Explorer's thumbnails of projects: tarn-thumbnails.dll, an in-process COM
; server (src/platform/windows/thumbnails/thumbnail_clsid.h), named under
; .tarn\ShellEx for the thumbnail provider interface.
!define THUMBS_DLL "tarn-thumbnails.dll"
!define THUMBS_CLSID "{B4B04BD5-EC45-4290-AC2F-D5AEEBE9143C}"
!define THUMBS_SHELLEX "${CLASSES}\.tarn\ShellEx\{e357fccd-a995-4576-b01f-234630154e96}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
BrandingText "${PUBLISHER}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${ART}/side.bmp"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${ART}/side.bmp"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "${ART}/header.bmp"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"

Var AllUsers   ; 1: for every user (HKLM, Program Files); 0: for this user
Var Elevated   ; 1 when running with administrator rights
Var ScopeMe
Var ScopeAll

!insertmacro MUI_PAGE_WELCOME
Page custom ScopePage ScopeLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; ---------------------------------------------------------------- scope

!macro DetectElevation
  StrCpy $Elevated 0
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 == "Admin"
    StrCpy $Elevated 1
  ${EndIf}
!macroend

!macro UseScope
  ${If} $AllUsers == 1
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
!macroend

Function DefaultFolder
  ${If} $AllUsers == 1
    StrCpy $INSTDIR "$PROGRAMFILES64\${PRODUCT}"
  ${Else}
    StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${PRODUCT}"
  ${EndIf}
FunctionEnd

Function .onInit
  !insertmacro DetectElevation
  StrCpy $AllUsers 0
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/ALLUSERS" $R1
  ${IfNot} ${Errors}
    ${If} $Elevated != 1
      MessageBox MB_ICONSTOP "Installing for every user needs administrator rights." /SD IDOK
      SetErrorLevel 740  ; ERROR_ELEVATION_REQUIRED
      Quit
    ${EndIf}
    StrCpy $AllUsers 1
  ${EndIf}
  ; A folder given with /D= stays; otherwise the scope's own.
  SetShellVarContext current
  ${If} $INSTDIR == "$LOCALAPPDATA\Programs\${PRODUCT}"
    Call DefaultFolder
  ${EndIf}
  !insertmacro UseScope
FunctionEnd

; Shown only when elevated: for this user or for every user.
Function ScopePage
  ${If} $Elevated != 1
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "Choose users" "Install ${PRODUCT} for yourself or for every user of this computer."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateRadioButton} 0 20u 100% 12u "Only for me"
  Pop $ScopeMe
  ${NSD_CreateRadioButton} 0 40u 100% 12u "For everyone who uses this computer"
  Pop $ScopeAll
  ${If} $AllUsers == 1
    ${NSD_Check} $ScopeAll
  ${Else}
    ${NSD_Check} $ScopeMe
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ScopeLeave
  ${NSD_GetState} $ScopeAll $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $AllUsers 1
  ${Else}
    StrCpy $AllUsers 0
  ${EndIf}
  SetShellVarContext current
  Call DefaultFolder
  !insertmacro UseScope
FunctionEnd

; ---------------------------------------------------------------- install

; The images the program reads: it joins their "Open with" lists only.
!macro ForEachImage STEP
  !insertmacro ${STEP} ".png"
  !insertmacro ${STEP} ".jpg"
  !insertmacro ${STEP} ".jpeg"
  !insertmacro ${STEP} ".gif"
  !insertmacro ${STEP} ".bmp"
  !insertmacro ${STEP} ".tif"
  !insertmacro ${STEP} ".tiff"
  !insertmacro ${STEP} ".webp"
!macroend

!macro AddImage EXT
  WriteRegNone SHCTX "${CLASSES}\${EXT}\OpenWithProgids" "${IMAGE_TYPE}"
  WriteRegNone SHCTX "${CLASSES}\Applications\${EXE}\SupportedTypes" "${EXT}"
  WriteRegStr SHCTX "${CAPABILITIES}\FileAssociations" "${EXT}" "${IMAGE_TYPE}"
!macroend

; Only the program's own value goes; the key stays while anything else is in it.
!macro RemoveImage EXT
  DeleteRegValue SHCTX "${CLASSES}\${EXT}\OpenWithProgids" "${IMAGE_TYPE}"
  DeleteRegKey /ifempty SHCTX "${CLASSES}\${EXT}\OpenWithProgids"
  DeleteRegKey /ifempty SHCTX "${CLASSES}\${EXT}"
!macroend

Section "Install"
  SetOutPath "$INSTDIR"
  File "${STAGE}/${EXE}"
  File "${STAGE}/tarn-cli.exe"
  ; Explorer may hold the handler of an earlier install: a loaded DLL can be
  ; renamed, so the new one goes in beside the old one, which goes when freed.
  Delete "$INSTDIR\${THUMBS_DLL}.old"
  Rename "$INSTDIR\${THUMBS_DLL}" "$INSTDIR\${THUMBS_DLL}.old"
  File "${STAGE}/${THUMBS_DLL}"
  Delete /REBOOTOK "$INSTDIR\${THUMBS_DLL}.old"
  SetOutPath "$INSTDIR\licenses"
  File "${STAGE}/licenses/*.txt"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0 SW_SHOWNORMAL "" "${PRODUCT}, ${PUBLISHER}"

  ; The project type is the program's own: its icon, and a double click opens it.
  WriteRegStr SHCTX "${CLASSES}\.tarn" "" "${PROJECT_TYPE}"
  WriteRegStr SHCTX "${CLASSES}\.tarn" "Content Type" "application/x-tarn"
  WriteRegStr SHCTX "${CLASSES}\.tarn" "PerceivedType" "document"
  WriteRegNone SHCTX "${CLASSES}\.tarn\OpenWithProgids" "${PROJECT_TYPE}"
  WriteRegStr SHCTX "${CLASSES}\${PROJECT_TYPE}" "" "${PRODUCT} project"
  WriteRegStr SHCTX "${CLASSES}\${PROJECT_TYPE}\DefaultIcon" "" '"$INSTDIR\${EXE}",0'
  WriteRegStr SHCTX "${CLASSES}\${PROJECT_TYPE}\shell\open\command" "" '"$INSTDIR\${EXE}" "%1"'

  ; Thumbnails of projects in Explorer.
  WriteRegStr SHCTX "${CLASSES}\CLSID\${THUMBS_CLSID}" "" "${PRODUCT} thumbnails"
  WriteRegStr SHCTX "${CLASSES}\CLSID\${THUMBS_CLSID}\InprocServer32" "" "$INSTDIR\${THUMBS_DLL}"
  WriteRegStr SHCTX "${CLASSES}\CLSID\${THUMBS_CLSID}\InprocServer32" "ThreadingModel" "Apartment"
  WriteRegStr SHCTX "${THUMBS_SHELLEX}" "" "${THUMBS_CLSID}"

  ; Images: an entry of their "Open with" lists, never their default.
  WriteRegStr SHCTX "${CLASSES}\${IMAGE_TYPE}" "" "Image"
  WriteRegStr SHCTX "${CLASSES}\${IMAGE_TYPE}\DefaultIcon" "" '"$INSTDIR\${EXE}",0'
  WriteRegStr SHCTX "${CLASSES}\${IMAGE_TYPE}\shell\open" "FriendlyAppName" "${PRODUCT}"
  WriteRegStr SHCTX "${CLASSES}\${IMAGE_TYPE}\shell\open\command" "" '"$INSTDIR\${EXE}" "%1"'
  WriteRegStr SHCTX "${CLASSES}\Applications\${EXE}" "FriendlyAppName" "${PRODUCT}"
  WriteRegStr SHCTX "${CLASSES}\Applications\${EXE}\DefaultIcon" "" '"$INSTDIR\${EXE}",0'
  WriteRegStr SHCTX "${CLASSES}\Applications\${EXE}\shell\open\command" "" '"$INSTDIR\${EXE}" "%1"'
  WriteRegNone SHCTX "${CLASSES}\Applications\${EXE}\SupportedTypes" ".tarn"

  ; Default apps: what the program can open.
  WriteRegStr SHCTX "${CAPABILITIES}" "ApplicationName" "${PRODUCT}"
  WriteRegStr SHCTX "${CAPABILITIES}" "ApplicationDescription" "A sketchbook and painting program"
  WriteRegStr SHCTX "${CAPABILITIES}" "ApplicationIcon" '"$INSTDIR\${EXE}",0'
  WriteRegStr SHCTX "${CAPABILITIES}\FileAssociations" ".tarn" "${PROJECT_TYPE}"
  WriteRegStr SHCTX "Software\RegisteredApplications" "${PRODUCT}" "${CAPABILITIES}"

  !insertmacro ForEachImage AddImage

  ; Apps and features.
  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayIcon" '"$INSTDIR\${EXE}",0'
  WriteRegStr SHCTX "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINST_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr SHCTX "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD SHCTX "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINST_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINST_KEY}" "EstimatedSize" $0

  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'  ; SHCNE_ASSOCCHANGED
SectionEnd

; ---------------------------------------------------------------- uninstall

; The scope the program was installed with: every user when the machine's
; uninstall entry names this folder.
Function un.onInit
  !insertmacro DetectElevation
  StrCpy $AllUsers 0
  ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    StrCpy $AllUsers 1
  ${EndIf}
  ${If} $AllUsers == 1
  ${AndIf} $Elevated != 1
    ; Program Files and HKLM need administrator rights: ask for them once.
    ${If} ${Silent}
      ExecShell "runas" "$INSTDIR\${UNINSTALLER}" "/S"
    ${Else}
      ExecShell "runas" "$INSTDIR\${UNINSTALLER}"
    ${EndIf}
    Quit
  ${EndIf}
  !insertmacro UseScope
FunctionEnd

Section "Uninstall"
  ; The thumbnail handler first, so that Explorer stops loading the DLL.
  ReadRegStr $0 SHCTX "${THUMBS_SHELLEX}" ""
  ${If} $0 == "${THUMBS_CLSID}"
    DeleteRegKey SHCTX "${THUMBS_SHELLEX}"
  ${EndIf}
  DeleteRegKey /ifempty SHCTX "${CLASSES}\.tarn\ShellEx"
  DeleteRegKey SHCTX "${CLASSES}\CLSID\${THUMBS_CLSID}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'  ; SHCNE_ASSOCCHANGED

  Delete "$INSTDIR\${EXE}"
  Delete "$INSTDIR\tarn-cli.exe"
  Delete /REBOOTOK "$INSTDIR\${THUMBS_DLL}"  ; still loaded by Explorer: at the next start
  Delete /REBOOTOK "$INSTDIR\${THUMBS_DLL}.old"
  Delete "$INSTDIR\licenses\*.txt"
  RMDir "$INSTDIR\licenses"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"  ; only when nothing else was put there
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"

  ; The project type stays another program's when it took it over since.
  ReadRegStr $0 SHCTX "${CLASSES}\.tarn" ""
  ${If} $0 == "${PROJECT_TYPE}"
    DeleteRegValue SHCTX "${CLASSES}\.tarn" ""
    DeleteRegValue SHCTX "${CLASSES}\.tarn" "Content Type"
    DeleteRegValue SHCTX "${CLASSES}\.tarn" "PerceivedType"
  ${EndIf}
  DeleteRegValue SHCTX "${CLASSES}\.tarn\OpenWithProgids" "${PROJECT_TYPE}"
  DeleteRegKey /ifempty SHCTX "${CLASSES}\.tarn\OpenWithProgids"
  DeleteRegKey /ifempty SHCTX "${CLASSES}\.tarn"
  !insertmacro ForEachImage RemoveImage
  DeleteRegKey SHCTX "${CLASSES}\${PROJECT_TYPE}"
  DeleteRegKey SHCTX "${CLASSES}\${IMAGE_TYPE}"
  DeleteRegKey SHCTX "${CLASSES}\Applications\${EXE}"
  DeleteRegValue SHCTX "Software\RegisteredApplications" "${PRODUCT}"
  DeleteRegKey SHCTX "${APP_KEY}"
  DeleteRegKey /ifempty SHCTX "Software\${PUBLISHER}"
  DeleteRegKey SHCTX "${UNINST_KEY}"

  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
