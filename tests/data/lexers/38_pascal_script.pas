unit OrderQueue;

{ Order queue with priorities.
  Multi-line brace comment. }

{$MODE DELPHI}{$H+}

interface

uses
  SysUtils, Classes;

type
  TPriority = (prLow, prNormal, prHigh);
  TOrderProc = procedure(const AId: Integer) of object;
  EQueueError = class(Exception);
  TForward = class;

  TOrder = packed record
    Id: Integer;
    Price: Double;
    case Kind: Byte of
      0: (Code: Cardinal);
      1: (Tag: array[0..3] of Char);
  end;

  TOrderQueue = class(TObject)
  private
    FItems: array of TOrder;
    FOnPop: TOrderProc;
    function GetCount: Integer;
  protected
    procedure Grow; virtual;
  public
    constructor Create;
    destructor Destroy; override;
    procedure Push(const AOrder: TOrder); overload;
    property Count: Integer read GetCount;
    property OnPop: TOrderProc read FOnPop write FOnPop default nil;
  end;

implementation

{$REGION 'helpers'}
const
