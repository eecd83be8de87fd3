// The MPEG-4 temporal-scalability reader: the video object layer and plane headers of the base
// and the enhancement layer, read far enough to learn the layer shape, the time resolution and
// the plane's reference-select code. Its state is global: one caller at a time (the album's
// viewer, the movie engine's decoder).

#pragma once

#include "base/types.h"

extern UINT8 Current_Layer, Prev_Layer;
extern UINT8 RefSelectCode;
extern UINT8 VideoObjectLayerShape;
extern UINT16 VopTimeIncrementResolution;
// The bit reader: the next input byte, two big-endian words of look-ahead, the bit position in
// the first, and the 32 bits from that position.
extern const UINT8* gMPEG4_buf_ts;
extern UINT32 stream_byte_ts, stream_byte1_ts, stream_byteptr_ts, align_byte_ts;

// The stored VOL header of layer 0 or 1 (at most 255 bytes) into aBuffer (256 bytes).
void get_VOLbitstream(UINT8 aLayer, UINT8* aBuffer, UINT32* aLength);

// Reading starts on aLength bytes at aStream; every read stops at their end.
void getbitstream_ts(const UINT8* aStream, UINT32 aLength);
UINT32 getbits_ts(UINT32 n);

// The current layer's VOL (from its stored header until *bVOLparsed is set, then from
// enhstream): the first VOL found is read, *bVOLparsed set and the reader restarted on
// enhstream. A plane met before it sets RefSelectCode.
void Get_Ref_Select_Code(UINT8* bVOLparsed, const UINT8* enhstream, UINT32 enhLength);
// The enhancement layer's next plane (after its VOL, read once from the stored header): its
// reference-select code into RefSelectCode. Without a plane in the data it stays unchanged.
void Get_Ref_Select_Code_1(UINT8* bVOLparsed, const UINT8* enhstream, UINT32 enhLength);
void init_vcodec_ts_variables();
void set_current_vcodec_layer(UINT8 aLayer);
