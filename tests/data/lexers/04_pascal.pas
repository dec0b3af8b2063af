unit Ledger.Accounts;

{$mode objfpc}{$H+}

interface

uses
  SysUtils, Classes;

type
  TAmount = Int64;

  { An account keeps its balance in cents. }
  TAccount = class(TObject)
  private
    FName: string;
    FBalance: TAmount;
  public
    constructor Create(const AName: string; AOpening: TAmount = 0);
    destructor Destroy; override;
    procedure Deposit(Value: TAmount);
    function Describe(Width: Integer = 20): string;
    class function Parse(const S: string): TAccount; static;
    property Balance: TAmount read FBalance;
  end;

  TNotify = procedure(Sender: TObject) of object;

function Rate(Years: Integer; Base: Double = 1.5e-2): Double;

implementation

(* Interest is compounded once a year. *)
function Rate(Years: Integer; Base: Double): Double;
var
  I: Integer;
begin
  Result := 1.0;
  for I := 1 to Years do
    Result := Result * (1 + Base);
end;

constructor TAccount.Create(const AName: string; AOpening: TAmount);
begin
  inherited Create;
  FName := AName;
  FBalance := AOpening;
end;

destructor TAccount.Destroy;
begin
  inherited;
end;

procedure TAccount.Deposit(Value: TAmount);
begin
  if Value <= 0 then
    raise EArgumentException.Create('Amount can''t be negative');
  try
    FBalance := FBalance + Value;
  finally
    FName := FName + #9;
  end;
end;

function TAccount.Describe(Width: Integer): string;
begin
  Result := Format('%-*s %d', [Width, FName, FBalance]) + #$0D#10;
end;

class function TAccount.Parse(const S: string): TAccount;
begin
  Result := TAccount.Create(S, $FF);
end;

procedure Halt3;
begin
  asm
    mov eax, 3
  end;
  case 3 of
    1..2: Halt3;
  else
    repeat until True; // never loops
  end;
end;

initialization
  Rate(%101, 0.5);
end.
