program DelphiMultiLineString;

var
  S: string;

begin
  S := '''
    it's here
    ''';
  if S = '' then
    S := 'x';
end.
