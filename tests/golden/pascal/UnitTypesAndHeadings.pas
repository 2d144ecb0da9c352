unit Shapes;

interface

uses Classes;

type
  TBase = class;
  TMeta = class of TBase;
  TFwd = class(TBase);
  TShape = class(TBase)
    procedure Draw; virtual;
    class function Make: TShape;
  end;
  TPoint = record X, Y: Integer; end;
  IShape = interface
    procedure Paint;
  end;

procedure Helper;

implementation

type
  TNotify = procedure of object;
  TRef = reference to procedure;

procedure Ext; external 'lib.dll';
procedure Later; forward;

class function TShape.Make: TShape;
begin
  Result := nil;
end;

end.
