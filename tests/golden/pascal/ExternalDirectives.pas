unit ExternalDirectives;

{$mode objfpc}

interface

implementation

function Pid: Integer; cdecl; external 'c' name 'getpid';
procedure Quit; [external name 'abort'];
function Tick: Integer; cdecl;
  {$IFDEF UNIX}external 'c' name 'clock';{$ENDIF}
procedure Named(External: Boolean);
begin
end;

end.
