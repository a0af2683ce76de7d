// This file contains the device-selection callbacks. Every device is created with hardware vertex
// processing, whatever the framework proposed, and presents without waiting for the vertical
// blank; the reference-device warning is shown for the first device only.
#include "app/device_selection.h"

#include "app/app_globals.h"

bool CALLBACK OnCheckDevice(D3DCAPS9* pCaps, D3DFORMAT AdapterFormat, D3DFORMAT BackBufferFormat,
                            bool /*bWindowed*/, void* /*pUserContext*/)
{
    IDirect3D9* d3d = DXUTGetD3D9Object();
    if (!pCaps || !d3d)
        return false;
    if (FAILED(d3d->CheckDeviceFormat(pCaps->AdapterOrdinal, pCaps->DeviceType, AdapterFormat,
                                      D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, D3DRTYPE_TEXTURE,
                                      BackBufferFormat)))
        return false;
    return pCaps->PixelShaderVersion >= D3DPS_VERSION(1, 1);
}

bool CALLBACK OnAdjustDeviceSettings(DXUTDeviceSettings* pDeviceSettings, void* /*pUserContext*/)
{
    if (!pDeviceSettings)
        return true;
    pDeviceSettings->d3d9.pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    pDeviceSettings->d3d9.BehaviorFlags = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    if (g_bFirstDevice)
    {
        g_bFirstDevice = false;
        if (pDeviceSettings->d3d9.DeviceType == D3DDEVTYPE_REF)
            DXUTDisplaySwitchingToREFWarning(pDeviceSettings->ver);
    }
    return true;
}
