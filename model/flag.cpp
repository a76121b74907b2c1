#include "model/flag.h"

#include "platform/rtl/stream.h"

void TFlag::SaveToStream(TStream* stream) const { stream->WriteUInt32(Word); }

void TFlag::LoadFromStream(TStream* stream) { Word = stream->ReadUInt32(); }
