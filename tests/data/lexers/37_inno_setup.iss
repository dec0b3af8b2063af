; Setup script for the Harbour Tide Tables viewer
; written for the 6.x compiler

#define AppVer "2.4.1"
#define AppExe "tides.exe"

[Setup]
AppName=Harbour Tides
AppVersion={#AppVer}
AppPublisher=Northwind Charts
DefaultDirName={autopf}\Harbour Tides
DefaultGroupName=Harbour Tides
OutputBaseFilename=tides-setup
Compression=lzma2
SolidCompression=yes
PrivilegesRequired=lowest
WizardImageAlphaFormat=premultiplied
MinVersion=6.1

[Languages]
Name: "en"; MessagesFile: "compiler:Default.isl"
Name: "pl"; MessagesFile: "compiler:Languages\Polish.isl"

[Files]
Source: "bin\{#AppExe}"; DestDir: "{app}"; Flags: ignoreversion
Source: "data\*.tbl"; DestDir: "{app}\data"; Flags: recursesubdirs createallsubdirs
Source: "README.txt"; DestDir: "{app}"; Flags: isreadme; Check: WantReadme

[Icons]
Name: "{group}\Harbour Tides"; Filename: "{app}\{#AppExe}"
Name: "{group}\Uninstall"; Filename: "{uninstallexe}"

[Registry]
Root: HKCU; Subkey: "Software\Northwind\Tides"; ValueType: dword; ValueName: "Port"; ValueData: "$1F40"

[Code]
{ Asks once whether the readme should be shown;
  the answer is remembered in a global }
var
  ReadmeWanted: Boolean;
  AskedCount: Integer;

(* called by the Check parameter above *)
function WantReadme: Boolean;
begin
  if AskedCount = 0 then
  begin
    ReadmeWanted := MsgBox('Show the README file?' + #13#10 + 'It''s short.',
      mbConfirmation, MB_YESNO) = IDYES;
    AskedCount := AskedCount + 1;
  end;
  Result := ReadmeWanted;
end;

procedure CurStepChanged(CurStep: TSetupStep);
var
  Path: String;
begin
  case CurStep of
    ssPostInstall:
      begin
        Path := ExpandConstant('{app}\data');
        Log('data folder: ' + Path); // for the log file
      end;
  end;
end;
