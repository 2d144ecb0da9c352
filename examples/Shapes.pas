unit Shapes;

{ A small unit with the common Pascal constructs. }

interface

uses
  SysUtils;

type
  TShape = class(TObject)
  private
    FName: string;
  public
    constructor Create(const AName: string);
    function Area: Double; virtual;
  end;

  TCircle = class(TShape)
    Radius: Double;
    function Area: Double; override;
  end;

function Describe(S: TShape): string;

implementation

constructor TShape.Create(const AName: string);
begin
  inherited Create;
  FName := AName;
end;

function TShape.Area: Double;
begin
  Result := 0;
end;

function TCircle.Area: Double;
begin
  Result := Pi * Radius * Radius;
end;

function Describe(S: TShape): string;
var
  I: Integer;
  Total: Double;
begin
  // Sum a few areas to show the loops.
  Total := 0;
  for I := 1 to 3 do
    Total := Total + S.Area;

  if Total > 100 then
    Result := 'large'
  else if Total > 10 then
    Result := 'medium'
  else
    Result := 'small';

  case Round(Total) of
    0: Result := Result + ', empty';
    1, 2: Result := Result + ', tiny';
  else
    Result := Result + ', some';
  end;

  try
    while Total > 1 do
      Total := Total / 2;
  except
    on E: Exception do
      Result := E.Message;
  end;

  repeat
    Total := Total + 1;
  until Total >= 2;
end;

initialization
  Describe(nil);

finalization
  Writeln('done');

end.
