program PaxDemo;
const
  Mask = $FF00;
  Ratio = 1.5e-3;
  Crlf = #13#10;
  Bits = %1010;
{$ENDREGION}

(* Grows the storage
   by half. *)
procedure TOrderQueue.Grow;
var
  I: Integer;
begin
  SetLength(FItems, Length(FItems) * 3 div 2 + 1);
  for I := 0 to High(FItems) do
    if FItems[I].Price < 0.5 then
    begin
      FItems[I].Price := 0;
    end;
end;

constructor TOrderQueue.Create;
begin
  inherited Create;
  {$IFDEF DEBUG}
  WriteLn('created: it''s ok', Crlf);
  {$ENDIF}
end;

destructor TOrderQueue.Destroy;
begin
  try
    FItems := nil;
  finally
    inherited Destroy;
  end;
end;

function TOrderQueue.GetCount: Integer;
begin
  Result := Length(FItems); // comment to the line end
  repeat
    Dec(Result);
  until Result < 10;
  case Result and Mask of
    1..9: Result := 0;
  else
    raise EQueueError.Create('bad');
  end;
end;

procedure TOrderQueue.Push(const AOrder: TOrder);
begin
  try
    Grow;
  except
    on E: Exception do
      WriteLn(E.Message);
  end;
end;

begin
  WriteLn('loaded');
end.
