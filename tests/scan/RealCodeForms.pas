{ RealCodeForms: the forms of real Free Pascal and Delphi-style code that the
  parser's rules once missed, together in one unit. It compiles with fpc. }
unit RealCodeForms;

{$mode objfpc}{$H+}
{$modeswitch advancedrecords}
{$modeswitch typehelpers}
{$IFDEF DARWIN}
{$modeswitch objectivec1}
{$ENDIF}

interface

uses
  SysUtils, Classes;

const
  Mask = $FF;
  Perms = &755;
  Bits = %1010;
  Tiny = 1.5e-3;
  Huge = 2E+10;

type
  TShape = class;
  TShapeClass = class of TShape;

  TShape = class
  private
    FName: string;
    opr: Integer;
  public
    constructor Create(const AName: string);
    destructor Destroy; override;
    function Area: Double; virtual; abstract;
    property Name: string read FName;
  end;

  TCircle = class sealed(TShape)
    R: Double;
    function Area: Double; override;
  end;

  TPolygon = class abstract(TShape)
    procedure AddPoint(X, Y: Integer); virtual; abstract;
  end;

  TMarker = class abstract(TShape);

  TPackedBox = packed class
    W, H: Word;
    function Volume: Integer;
  end;

  TFlags = bitpacked class
    Visible: Boolean;
    procedure Toggle;
  end;

  TVec = record
    X, Y: Integer;
    class operator + (const A, B: TVec): TVec;
    function Len: Integer;
  end;

  TIntHelper = type helper for Integer
    function Twice: Integer;
    function IsEven: Boolean;
  end;

  TStringListHelper = class helper for TStringList
    function JoinAll: string;
  end;

  TCallbacks = array of procedure;
  TMappers = array of function(X: Integer): Integer;
  TNotify = procedure(Sender: TObject) of object;

  THolder = class
    Reference: TObject;
    function Count: Integer;
  end;

  ICounter = interface
    ['{8A3F2C41-6B1D-4E7A-9C55-0D2E4F6A7B81}']
    function Next: Integer;
  end;

{$IFDEF DARWIN}
  NSFormal = objcclass;
  NSExternal = objcclass external;
  NSCopyingProtocol = objcprotocol external name 'NSCopying';
  NSView = objcclass external (NSResponder)
    procedure display; message 'display';
  end;
  TInline = objcclass(NSObject) procedure bar; message 'bar'; end;
{$ENDIF}

operator * (const A: TVec; K: Integer): TVec;
function Clamp(V, Lo, Hi: Integer): Integer;
function Pid: Integer; cdecl; external 'c' name 'getpid';
procedure Quit; [external name 'abort'];

implementation

function Tick: Integer; cdecl;
  {$IFDEF UNIX}external 'c' name 'clock';{$ENDIF}

procedure Later(N: Integer); forward;

constructor TShape.Create(const AName: string);
begin
  inherited Create;
  FName := AName;
  opr := 0;
end;

destructor TShape.Destroy;
begin
  FName := '';
  inherited Destroy;
end;

function TCircle.Area: Double;
begin
  Result := Pi * R * R;
end;

function TPackedBox.Volume: Integer;
begin
  if W >= 8then
    Result := W * H
  else
    Result := 0;
end;

procedure TFlags.Toggle;
begin
  Visible := not Visible;
end;

class operator TVec.+ (const A, B: TVec): TVec;
begin
  Result.X := A.X + B.X;
  Result.Y := A.Y + B.Y;
end;

function TVec.Len: Integer;
begin
  Result := Abs(X) + Abs(Y);
end;

function TIntHelper.Twice: Integer;
begin
  Result := Self * 2;
end;

function TIntHelper.IsEven: Boolean;
begin
  Result := Self and 1 = 0;
end;

function TStringListHelper.JoinAll: string;
var
  I: Integer;
begin
  Result := '';
  for I := 0 to Count - 1 do
    Result := Result + Strings[I];
end;

function THolder.Count: Integer;
begin
  if Reference = nil then
    Result := 0
  else
    Result := 1;
end;

operator * (const A: TVec; K: Integer): TVec;
begin
  Result.X := A.X * K;
  Result.Y := A.Y * K;
end;

function Clamp(V, Lo, Hi: Integer): Integer;
begin
  if V < Lo then
    Result := Lo
  else if V > Hi then
    Result := Hi
  else
    Result := V;
end;

procedure Reference(const Callbacks: TCallbacks);
var
  I: Integer;
begin
  for I := 0 to High(Callbacks) do
    Callbacks[I]();
end;

function Describe(N: Integer): string;
begin
  case N of
    0: Result := 'none';
    1..9: Result := 'few';
  else
    Result := 'many';
  end;
  { an older version { kept for reference } read:
    if N > 0 then begin
      Result := 'some';
    end;
  }
  {$IFDEF NEVER}
  Result := 'it''s unfinished;
  {$ENDIF}
end;

function Weigh(const S: TShape): Double;
var
  Total: Double;

  function Scale(V: Double): Double;
  begin
    Result := V * 2;
  end;

begin
  Total := 0;
  try
    try
      Total := Scale(S.Area);
    except
      on E: Exception do
        Total := -1;
    end;
  finally
    if Total < 0 then Total := 0;
  end;
  Result := Total;
end;

procedure Later(N: Integer);
var
  K: Integer;
begin
  K := N;
  repeat
    Dec(K);
  until K <= 0;
  while K < 3 do
    Inc(K);
  with TStringList.Create do
    try
      Add('x');
    finally
      Free;
    end;
end;

function Sum(const Items: array of Integer): Int64;
var
  V: Integer;
begin
  Result := 0;
  for V in Items do
    Result := Result + V;
  if Result > Mask then Result := Mask;
end;

initialization
  Later(Perms and Bits);

finalization
  Later(0);

end.
