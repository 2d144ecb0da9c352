unit ObjcTypeBodies;

{$mode objfpc}
{$IFDEF DARWIN}
{$modeswitch objectivec1}
{$ENDIF}

interface

implementation

{$IFDEF DARWIN}
type
  NSFormal = objcclass;
  NSExternal = objcclass external;
  NSNamed = objcprotocol external name 'NSCopying';
  NSView = objcclass external (NSResponder)
    procedure display; message 'display';
  end;
  TInline = objcclass(NSObject) procedure bar; message 'bar'; end;
  TCategory = objccategory(NSObject)
    procedure baz; message 'baz';
  end;
{$ENDIF}

procedure After;
begin
end;

end.
