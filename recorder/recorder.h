// The data recorder: series of measurement samples to a text file, asked for
// one by one (RS-232-Mode 0) or sent by the sensor on its external trigger
// (mode 1).
#pragma once

#include <string>

// Appends the seven header lines for the mode to the recorder file; false
// when the file could not be written.
bool WriteRecorderHeader(int mode);
// Days, hours, minutes and seconds of a whole number of seconds.
void ShowRecordDuration(long long seconds);

int CC_PICBTNrecfile(int panel, int control, int event);
int CC_CBTNStartRecord(int panel, int control, int event);
int CC_PICBTNStopRecord(int panel, int control, int event);
int CC_DROPrs232mode(int panel, int control, int event);
int CC_NUMsample(int panel, int control, int event);
int CC_NUMinctime(int panel, int control, int event);
void RegisterRecorderHandlers();

// The time increment that reveals the calibration controls (a whole number
// of seconds, four digits); 0: none. Kept in the user's own settings, never
// in the program.
void SetServiceIncrement(double seconds);

// Shown when the recorder file cannot be written.
extern const char* const kRecorderFileErrorText;
