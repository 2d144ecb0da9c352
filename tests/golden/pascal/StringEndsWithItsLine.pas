program StringEndsWithItsLine;

var
  S: string;

begin
  S := 'it''s';
  {$IFDEF NEVER}
  S := 'stray;
  {$ENDIF}
  if S = '' then
    S := 'x';
end.
