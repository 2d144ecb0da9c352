unit F;

interface

implementation

finalization
  Done;
end.
