program Hello;

uses
  SysUtils;

procedure Greet(const Name: string);
begin
  if Name = '' then
    Writeln('Hello, world')
  else
    Writeln('Hello, ', Name);
end;

var
  I: Integer;

begin
  for I := 0 to ParamCount do
    Greet(ParamStr(I));
  with TStringList.Create do
  try
    Add('x');
  finally
    Free;
  end;
end.
