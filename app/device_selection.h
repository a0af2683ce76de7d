// This file contains the two callbacks with which the program steers the framework's choice of
// device: which adapter, device-type and format combinations are acceptable, and how the chosen
// device is created (hardware vertex processing, immediate presentation). Neither can fail; a
// combination that cannot be checked is rejected.
#pragma once

#include "platform/framework/app_framework.h"

// True when the back-buffer format blends after the pixel shader as a texture format and the
// device has pixel shader 1.1 or later. The windowed flag is not consulted.
bool CALLBACK OnCheckDevice(D3DCAPS9* pCaps, D3DFORMAT AdapterFormat, D3DFORMAT BackBufferFormat,
                            bool bWindowed, void* pUserContext);
// Asks for immediate presentation and hardware vertex processing, and on the first call warns
// about the reference device. Always true.
bool CALLBACK OnAdjustDeviceSettings(DXUTDeviceSettings* pDeviceSettings, void* pUserContext);
