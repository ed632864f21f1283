/* The call contract of libosConfLib.so, the headset's sound-settings library that the program
 * loads with dlopen from its "SDK" folder and binds by the eleven names below.
 *
 * Plain C, usable from C and C++. Texts are UTF-16 (OsConfChar, the width of the Windows
 * wchar_t the contract was made for), so records and names keep one layout everywhere.
 *
 * Every setting goes through PropertyControl by name:
 *   read  (direction 0): the value comes back as UTF-16 decimal text, zero-terminated, in the
 *         value buffer ("0.5", "1", "-3", or the comma-separated "GetSupportFeature" list);
 *   write (direction 1): the value is taken from the first four bytes of the value buffer:
 *         a float for "VolumeScalarControl" and "AAVolumeScalarControl" (0.0 to 1.0),
 *         a signed 32-bit integer for every other property.
 * The index, where one is passed, is a signed 32-bit integer in the first four bytes of the
 * index buffer (-1, 0 or 1; the surround switch passes a 12-byte record {4, -1, 0} whose first
 * word counts). A property holds one value per device whatever the index: the headset's
 * controls are set on all channels at once.
 * The value buffer holds at least OSCONF_VALUE_BUFFER_BYTES bytes; the library never writes
 * more, and a value whose text would not fit reads as failed.
 * A stored setting reads as failed (OSCONF_RESULT_NOT_SET) until it was written once.
 */
#ifndef QV742_OSCONFLIB_EXPORTS_H
#define QV742_OSCONFLIB_EXPORTS_H

#include <stdint.h>

#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef char16_t OsConfChar;

/* One audio device as GetDeviceById fills it and PropertyControl takes it back by value. */
typedef struct OsConfDeviceRecord {
    uint32_t word0; /* the library's own device number; passed back unchanged */
    uint32_t type;  /* OSCONF_DEVICE_TYPE_PLAYBACK or OSCONF_DEVICE_TYPE_CAPTURE */
    uint32_t word2; /* the library's own; passed back unchanged */
    uint32_t state; /* 1: usable */
} OsConfDeviceRecord;

#ifdef __cplusplus
static_assert(sizeof(OsConfDeviceRecord) == 16, "the device record is four 32-bit words");
#else
_Static_assert(sizeof(OsConfDeviceRecord) == 16, "the device record is four 32-bit words");
#endif

#define OSCONF_DEVICE_TYPE_PLAYBACK 1
#define OSCONF_DEVICE_TYPE_CAPTURE 2
#define OSCONF_DEVICE_STATE_ACTIVE 1

/* The two device lists of GetDeviceCount and GetDeviceById. */
#define OSCONF_LIST_PLAYBACK 0
#define OSCONF_LIST_CAPTURE 1

/* PropertyControl's direction. */
#define OSCONF_DIRECTION_READ 0
#define OSCONF_DIRECTION_WRITE 1

#define OSCONF_VALUE_BUFFER_BYTES 1024

/* Results: 0 is success, every other value a failure. */
#define OSCONF_RESULT_OK 0
#define OSCONF_RESULT_NOT_SET 1           /* a stored setting that was never written */
#define OSCONF_RESULT_UNKNOWN_PROPERTY 2  /* no such property, or not one of this device's */
#define OSCONF_RESULT_BAD_ARGUMENT 3      /* a null pointer, bad list, index or direction */
#define OSCONF_RESULT_BAD_VALUE 4         /* a written value outside the property's range */
#define OSCONF_RESULT_NO_DEVICE 5         /* a record that names none of the library's devices */
#define OSCONF_RESULT_NOT_INITIALISED 6   /* ConfLibInit has not run (or ConfLibUnInit has) */
#define OSCONF_RESULT_READ_ONLY 7         /* a property that can only be read */
#define OSCONF_RESULT_DEVICE_FAILED 8     /* the sound card refused the change or the read */
#define OSCONF_RESULT_STORE_FAILED 9      /* the setting could not be kept on disk */
#define OSCONF_RESULT_TOO_LONG 10         /* the text would not fit the value buffer */
#define OSCONF_RESULT_NOT_SUPPORTED 11    /* an entry point this library does not serve */

/* Bits of token 0 of "GetSupportFeature". */
#define OSCONF_FEATURE_VOICE_CHANGER 0x20000

/* The settings of the headset by name (device, value, index as the program passes them). */
#define OSCONF_PROP_SUPPORT_FEATURE u"GetSupportFeature"           /* both, read, none */
#define OSCONF_PROP_MAX_VOL u"GetMaxVol"                           /* capture, read */
#define OSCONF_PROP_MIN_VOL u"GetMinVol"                           /* capture, read */
#define OSCONF_PROP_VOL_STEP u"GetVolStep"                         /* capture, read */
#define OSCONF_PROP_VOLUME u"VolumeControl"                        /* capture, i32 level, -1 */
#define OSCONF_PROP_VOLUME_SCALAR u"VolumeScalarControl"           /* capture, float, -1 */
#define OSCONF_PROP_MUTE u"MuteControl"                            /* capture, i32 0/1, none */
#define OSCONF_PROP_AA_MAX_VOL u"GetAAMaxVol"                      /* capture, read */
#define OSCONF_PROP_AA_MIN_VOL u"GetAAMinVol"                      /* capture, read */
#define OSCONF_PROP_AA_VOL_STEP u"GetAAVolStep"                    /* capture, read */
#define OSCONF_PROP_AA_VOLUME u"AAVolumeControl"                   /* capture, i32 level, 0/1 */
#define OSCONF_PROP_AA_VOLUME_SCALAR u"AAVolumeScalarControl"      /* capture, float, 0 */
#define OSCONF_PROP_AA_MUTE u"AAMuteControl"                       /* capture, i32 0/1, none */
#define OSCONF_PROP_ENC u"Enable_ENC_LFX"                          /* capture, i32 0/1 */
#define OSCONF_PROP_MAGIC_VOICE u"Enable_MAGICVOICE"               /* capture, i32 0/1 */
#define OSCONF_PROP_MAGIC_SELECTION u"MagicVoice_Selection"        /* capture, i32 0..3 */
#define OSCONF_PROP_MIC_ECHO u"Enable_MICECHO"                     /* capture, i32 0/1 */
#define OSCONF_PROP_SURROUND u"VirtualSurroundEffectControl"       /* playback, i32 0/1 */
#define OSCONF_PROP_EQ_ENABLE u"Enable_EQ_GFX"                     /* playback, i32 0/1 */
/* "EQ_Slider1" ... "EQ_Slider10": playback, i32 band level */
#define OSCONF_PROP_REVERB_ENABLE u"Enable_RFX_GFX"                /* playback, i32 0/1 */
#define OSCONF_PROP_REVERB_ENVIRONMENT u"RFX_ENVIRONMENT"          /* playback, i32 */
#define OSCONF_PROP_REVERB_ROOM_SIZE u"RFX_ROOMSIZE"               /* playback, i32 */

/* A notice from the library; this library sends none. */
typedef void (*OsConfCallback)(void* context, int32_t event);

/* Opens the settings store and the headset's sound card (store only without one). 0 on success. */
int32_t ConfLibInit(void);
/* Closes them again; a later ConfLibInit starts afresh. 0 on success. */
int32_t ConfLibUnInit(void);
/* Builds the device lists from what ConfLibInit found. 0 on success. */
int32_t CreateDeviceList(void);
/* The number of devices in a list (0 on failure). 0 on success. */
int32_t GetDeviceCount(int32_t list, int32_t* count);
/* Fills *record with device index of a list (zeros on failure). 0 on success. */
int32_t GetDeviceById(int32_t list, int32_t index, OsConfDeviceRecord* record);
/* Reads or writes one setting; value and index are addresses of buffer pointers, index may be
 * null. 0 on success, else one of the OSCONF_RESULT codes. */
int32_t PropertyControl(OsConfDeviceRecord device, const OsConfChar* name, void** value, void** index,
                        int32_t direction);
int32_t RegisterCallbackFunction(OsConfCallback callback, void* context);
/* The following answer OSCONF_RESULT_NOT_SUPPORTED. */
int32_t ShowAsioPanel(void);
int32_t PlayTestSound(void);
int32_t StopTestSound(void);
int32_t CloseTestSound(void);

typedef int32_t (*OsConfLibInitFn)(void);
typedef int32_t (*OsConfLibUnInitFn)(void);
typedef int32_t (*OsConfCreateDeviceListFn)(void);
typedef int32_t (*OsConfGetDeviceCountFn)(int32_t list, int32_t* count);
typedef int32_t (*OsConfGetDeviceByIdFn)(int32_t list, int32_t index, OsConfDeviceRecord* record);
typedef int32_t (*OsConfPropertyControlFn)(OsConfDeviceRecord device, const OsConfChar* name, void** value,
                                           void** index, int32_t direction);
typedef int32_t (*OsConfRegisterCallbackFunctionFn)(OsConfCallback callback, void* context);
typedef int32_t (*OsConfShowAsioPanelFn)(void);
typedef int32_t (*OsConfPlayTestSoundFn)(void);
typedef int32_t (*OsConfStopTestSoundFn)(void);
typedef int32_t (*OsConfCloseTestSoundFn)(void);

/* The library's file name in the program's "SDK" folder. */
#define OSCONF_LIBRARY_FILE_NAME "libosConfLib.so"

#ifdef __cplusplus
}
#endif

#endif
