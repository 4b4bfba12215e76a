// Live measurement and video: RUN requests one measurement frame after the
// other and draws each; VIDEO fetches the video profile in four blocks after
// each measurement; STOP and the reply time-out end both.
#pragma once

void PushRUN();
void PushSTOP();
void PushVIDEO();
// 8 when a measurement frame arrived, 0 on time-out.
int RequestMeasurement();
// 1 when the 64 words of the block at this word offset were stored.
int ReadVideoBlock(int offset);
void UnpackMeasurementFrame();
void UnpackRecorderFrame();

int CC_BTNRun(int panel, int control, int event);
int CC_BTNStop(int panel, int control, int event);
int CC_BTNVideo(int panel, int control, int event);
int CC_TOGGButtonZoom(int panel, int control, int event);
void RegisterLiveHandlers();
