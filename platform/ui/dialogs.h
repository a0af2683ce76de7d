// This file contains the on-screen dialogs: a resource manager that holds what the dialogs draw
// with (their font) across device events, dialogs placed in back-buffer pixels, and their controls,
// CDXUTButton (type 0) and CDXUTStatic (type 1). A dialog takes the mouse and key messages aimed at
// its buttons (a click raises EVENT_BUTTON_CLICKED through its callback) and draws itself with
// Dear ImGui into the current frame's background draw list (over the scene, under the menus).
// Failures are returned as result codes and leave the dialog as it was.
#pragma once

#include "platform/core/win_types.h"
#include "platform/graphics/d3d9.h"
#include "platform/ui/d3dx_font.h"

#include <memory>
#include <string>
#include <vector>

// Events a control raises through its dialog's callback.
constexpr UINT EVENT_BUTTON_CLICKED = 0x0101;

enum DXUT_CONTROL_TYPE : UINT
{
    DXUT_CONTROL_BUTTON = 0,
    DXUT_CONTROL_STATIC = 1,
};

class CDXUTControl;
class CDXUTDialog;

using PCALLBACKDXUTGUIEVENT = void (*)(UINT nEvent, int nControlID, CDXUTControl* pControl,
                                       void* pUserContext);

// Shared by the dialogs registered with it. Its message handler never takes a message.
class CDXUTDialogResourceManager
{
public:
    CDXUTDialogResourceManager() = default;
    ~CDXUTDialogResourceManager();
    CDXUTDialogResourceManager(const CDXUTDialogResourceManager&) = delete;
    CDXUTDialogResourceManager& operator=(const CDXUTDialogResourceManager&) = delete;

    // Always false: the manager keeps no input of its own.
    bool MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Makes the dialogs' font for the device; returns the font creation's code (the manager then
    // has no font, and dialogs draw with Dear ImGui's own).
    HRESULT OnD3D9CreateDevice(IDirect3DDevice9* device);
    // Tells the font the device was reset; its code.
    HRESULT OnD3D9ResetDevice();
    // Tells the font the device is lost.
    void OnD3D9LostDevice();
    // Releases the font; the manager is ready for the next device.
    void OnD3D9DestroyDevice();

    IDirect3DDevice9* GetD3D9Device() const { return device_; }
    // The dialogs' font, or none before device creation (no reference is added).
    ID3DXFont* GetFont() const { return font_; }

    // Dialogs registered with the manager, in registration order (Init with registerDialog).
    void RegisterDialog(CDXUTDialog* dialog);
    void UnregisterDialog(CDXUTDialog* dialog);
    const std::vector<CDXUTDialog*>& GetDialogs() const { return dialogs_; }

private:
    IDirect3DDevice9* device_ = nullptr;
    ID3DXFont* font_ = nullptr;
    std::vector<CDXUTDialog*> dialogs_;
};

// A control at a place inside its dialog (pixels from the dialog's origin).
class CDXUTControl
{
public:
    CDXUTControl(CDXUTDialog* dialog, UINT type, int id, int x, int y, int width, int height);
    virtual ~CDXUTControl() = default;
    CDXUTControl(const CDXUTControl&) = delete;
    CDXUTControl& operator=(const CDXUTControl&) = delete;

    int GetID() const { return id_; }
    UINT GetType() const { return type_; }
    CDXUTDialog* GetDialog() const { return dialog_; }
    void SetLocation(int x, int y);
    void SetSize(int width, int height);
    int GetX() const { return x_; }
    int GetY() const { return y_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool GetEnabled() const { return enabled_; }
    void SetVisible(bool visible) { visible_ = visible; }
    bool GetVisible() const { return visible_; }
    void SetHotkey(UINT virtualKey) { hotkey_ = virtualKey; }
    UINT GetHotkey() const { return hotkey_; }
    bool IsDefault() const { return isDefault_; }
    void SetDefault(bool isDefault) { isDefault_ = isDefault; }

    // Whether a point in the dialog's coordinates lies on the control.
    bool ContainsPoint(int x, int y) const;
    // Reacts to a message aimed at the control (point in the dialog's coordinates); true when taken.
    virtual bool HandleMouse(UINT message, int x, int y);
    virtual bool HandleKeyboard(UINT message, WPARAM wParam);
    // Draws the control at `originX`, `originY` (the dialog's place in back-buffer pixels).
    virtual void Render(int originX, int originY, float elapsedTime) = 0;

protected:
    CDXUTDialog* dialog_;
    UINT type_;
    int id_;
    int x_, y_, width_, height_;
    bool enabled_ = true;
    bool visible_ = true;
    bool isDefault_ = false;
    UINT hotkey_ = 0;
};

// A text in a rectangle; takes no input.
class CDXUTStatic : public CDXUTControl
{
public:
    CDXUTStatic(CDXUTDialog* dialog, int id, LPCWSTR text, int x, int y, int width, int height);

    // Replaces the text (null clears it). S_OK.
    HRESULT SetText(LPCWSTR text);
    LPCWSTR GetText() const { return text_.c_str(); }
    void SetTextColor(D3DCOLOR color) { textColor_ = color; }

    void Render(int originX, int originY, float elapsedTime) override;

protected:
    CDXUTStatic(CDXUTDialog* dialog, UINT type, int id, LPCWSTR text, int x, int y, int width, int height);
    void RenderText(int originX, int originY, D3DCOLOR color) const;

    std::u16string text_;
    D3DCOLOR textColor_ = 0xFFFFFFFFu;
};

// A push button: a left-button press and release on it, or its hot key, raises EVENT_BUTTON_CLICKED.
class CDXUTButton : public CDXUTStatic
{
public:
    CDXUTButton(CDXUTDialog* dialog, int id, LPCWSTR text, int x, int y, int width, int height, UINT hotkey);

    bool IsPressed() const { return pressed_; }
    bool HandleMouse(UINT message, int x, int y) override;
    bool HandleKeyboard(UINT message, WPARAM wParam) override;
    void Render(int originX, int originY, float elapsedTime) override;

private:
    bool pressed_ = false;
    bool hovered_ = false;
    float highlight_ = 0.0f; // 0 at rest, 1 fully lit; eased toward its target with the elapsed time
};

class CDXUTDialog
{
public:
    CDXUTDialog() = default;
    ~CDXUTDialog();
    CDXUTDialog(const CDXUTDialog&) = delete;
    CDXUTDialog& operator=(const CDXUTDialog&) = delete;

    // Binds the dialog to the manager (its font), registered with it when asked.
    void Init(CDXUTDialogResourceManager* manager, bool registerDialog = true);
    // The callback that receives the controls' events, with the context given here.
    void SetCallback(PCALLBACKDXUTGUIEVENT callback, void* userContext = nullptr);

    // Add a control; the out-pointer, when given, receives it (owned by the dialog). E_OUTOFMEMORY
    // when it cannot be made, E_INVALIDARG when a control with that id exists.
    HRESULT AddButton(int id, LPCWSTR text, int x, int y, int width, int height, UINT hotkey = 0,
                      bool isDefault = false, CDXUTButton** created = nullptr);
    HRESULT AddStatic(int id, LPCWSTR text, int x, int y, int width, int height, bool isDefault = false,
                      CDXUTStatic** created = nullptr);
    // The control with the id (and the type, in the second form); none when there is no such control.
    CDXUTControl* GetControl(int id) const;
    CDXUTControl* GetControl(int id, UINT type) const;
    CDXUTButton* GetButton(int id) const;
    CDXUTStatic* GetStatic(int id) const;
    void RemoveControl(int id);
    void RemoveAllControls();

    // Place and size in back-buffer pixels.
    void SetLocation(int x, int y);
    void GetLocation(int& x, int& y) const;
    void SetSize(int width, int height);
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    void SetVisible(bool visible) { visible_ = visible; }
    bool GetVisible() const { return visible_; }
    // The dialog's background, 0 (transparent, the default) draws none.
    void SetBackgroundColors(D3DCOLOR color) { background_ = color; }

    // Offers a window message (mouse points in client pixels) to the controls; true when one took it.
    bool MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Draws the background and the visible controls into the current ImGui frame. S_OK;
    // D3DERR_INVALIDCALL when no ImGui frame is under way (nothing is drawn).
    HRESULT OnRender(float elapsedTime);
    // Hands a control's event to the callback, if one is set.
    void SendEvent(UINT event, bool triggeredByUser, CDXUTControl* control);

    CDXUTDialogResourceManager* GetManager() const { return manager_; }
    // Called by the manager when it goes away first.
    void DetachManager() { manager_ = nullptr; }

private:
    HRESULT AddControl(std::unique_ptr<CDXUTControl> control);

    CDXUTDialogResourceManager* manager_ = nullptr;
    bool registered_ = false;
    PCALLBACKDXUTGUIEVENT callback_ = nullptr;
    void* userContext_ = nullptr;
    std::vector<std::unique_ptr<CDXUTControl>> controls_;
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    D3DCOLOR background_ = 0;
};

namespace platform
{
// The description of the font the dialogs draw with, so that its face can be prepared ahead
// (PrepareFontFacesAhead) of the device the resource manager makes it on.
D3DXFONT_DESCW DialogFontDesc();
// Draws text centred in a rectangle of back-buffer pixels with the dialog font of `dialog`'s
// manager, or Dear ImGui's font when there is none. Needs an ImGui frame under way.
void DrawDialogText(const CDXUTDialog* dialog, const std::u16string& text, const RECT& rect, D3DCOLOR color);
} // namespace platform
