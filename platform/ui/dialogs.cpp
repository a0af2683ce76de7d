// This file contains the dialogs, their controls and the resource manager declared in dialogs.h.
// Hit-testing works on the client coordinates of the window messages (back-buffer pixels below
// the menu bar); drawing converts the same pixels to Dear ImGui's display coordinates with the
// client-area placement. Nothing here keeps GL state: ImGui renders the frame's lists itself.
#include "platform/ui/dialogs.h"

#include "platform/core/text_conversion.h"
#include "platform/ui/imgui_layer.h"
#include "platform/ui/text_helper.h"
#include "platform/win32/client_area.h"
#include "platform/win32/win_messages.h"

#include <imgui.h>
#include <imgui_internal.h> // for: whether an ImGui frame is under way

#include <algorithm>
#include <cmath>
#include <new>

namespace
{

// ImGui sets this flag in NewFrame and clears it when the frame ends. A missing context counts as
// no frame, so OnRender can refuse to draw before ImGui has been set up.
bool ImGuiFrameUnderway()
{
    const ImGuiContext* context = ImGui::GetCurrentContext();
    return context && context->WithinFrameScope;
}

// The placement is read again for each point. Callers convert both corners of a rectangle, so its
// size is scaled along with its position.
ImVec2 ToImGui(int x, int y)
{
    const platform::ClientArea area = platform::GetClientArea();
    const platform::ImGuiPoint p =
        platform::ClientToImGui(area, static_cast<float>(x), static_cast<float>(y));
    return ImVec2(p.x, p.y);
}

ImU32 ImGuiColor(D3DCOLOR argb)
{
    // D3DCOLOR keeps alpha in the top byte, then red, green and blue, while IM_COL32 takes red,
    // green, blue, alpha. For example, 0x80FF4020 becomes red 0xFF, green 0x40, blue 0x20, alpha
    // 0x80.
    return IM_COL32((argb >> 16) & 0xffu, (argb >> 8) & 0xffu, argb & 0xffu, (argb >> 24) & 0xffu);
}

// Mixes two colours channel by channel, alpha included: t = 0 gives a and t = 1 gives b. Halfway
// between kButtonRest and kButtonLit is (54, 64, 122, 210).
ImU32 Blend(ImU32 a, ImU32 b, float t)
{
    const ImVec4 ca = ImGui::ColorConvertU32ToFloat4(a);
    const ImVec4 cb = ImGui::ColorConvertU32ToFloat4(b);
    return ImGui::ColorConvertFloat4ToU32(ImVec4(ca.x + (cb.x - ca.x) * t, ca.y + (cb.y - ca.y) * t,
                                                 ca.z + (cb.z - ca.z) * t, ca.w + (cb.w - ca.w) * t));
}

// The face and size the dialogs' text is drawn with.
constexpr INT kDialogFontHeight = 14;
constexpr const WCHAR* kDialogFontFace = u"Arial";

// Button colours: at rest, lit (hovered) and pressed.
constexpr ImU32 kButtonRest = IM_COL32(38, 44, 84, 200);
constexpr ImU32 kButtonLit = IM_COL32(70, 84, 160, 220);
constexpr ImU32 kButtonPressed = IM_COL32(24, 28, 60, 235);
constexpr ImU32 kButtonBorder = IM_COL32(200, 205, 225, 220);
constexpr ImU32 kButtonDisabled = IM_COL32(60, 60, 60, 160);
constexpr D3DCOLOR kDisabledText = 0xFF9A9A9Au;

} // namespace

// ===================================================================== resource manager

CDXUTDialogResourceManager::~CDXUTDialogResourceManager()
{
    // The manager does not own its dialogs. Clearing their pointers keeps a dialog that outlives
    // it from calling UnregisterDialog on a destroyed object. DetachManager leaves dialogs_
    // untouched, so the loop stays valid. Dialogs bound with registerDialog = false are not in the
    // list and are not told.
    for (CDXUTDialog* dialog : dialogs_)
        dialog->DetachManager();
    platform::SafeRelease(font_);
}

bool CDXUTDialogResourceManager::MsgProc(HWND, UINT, WPARAM, LPARAM)
{
    return false;
}

HRESULT CDXUTDialogResourceManager::OnD3D9CreateDevice(IDirect3DDevice9* device)
{
    // Drops the font of an earlier device, so creating twice without a destroy in between does not
    // leak it.
    platform::SafeRelease(font_);
    // Stored without adding a reference, so the pointer is only good until the device is
    // destroyed.
    device_ = device;
    const D3DXFONT_DESCW desc = platform::DialogFontDesc();
    return D3DXCreateFontIndirectW(device, &desc, &font_);
}

HRESULT CDXUTDialogResourceManager::OnD3D9ResetDevice()
{
    // Having no font is not an error here, because dialog text can still be drawn with ImGui's
    // font.
    return font_ ? font_->OnResetDevice() : S_OK;
}

void CDXUTDialogResourceManager::OnD3D9LostDevice()
{
    if (font_)
        font_->OnLostDevice();
}

void CDXUTDialogResourceManager::OnD3D9DestroyDevice()
{
    platform::SafeRelease(font_);
    // Cleared so that GetD3D9Device does not hand out a device that is gone.
    device_ = nullptr;
}

void CDXUTDialogResourceManager::RegisterDialog(CDXUTDialog* dialog)
{
    // Null and already registered dialogs are ignored, so each dialog appears at most once however
    // often it is registered.
    if (dialog && std::find(dialogs_.begin(), dialogs_.end(), dialog) == dialogs_.end())
        dialogs_.push_back(dialog);
}

void CDXUTDialogResourceManager::UnregisterDialog(CDXUTDialog* dialog)
{
    // Does nothing when the dialog is not in the list.
    std::erase(dialogs_, dialog);
}

// ===================================================================== controls

CDXUTControl::CDXUTControl(CDXUTDialog* dialog, UINT type, int id, int x, int y, int width, int height)
    : dialog_(dialog), type_(type), id_(id), x_(x), y_(y), width_(width), height_(height)
{
}

void CDXUTControl::SetLocation(int x, int y)
{
    x_ = x;
    y_ = y;
}

void CDXUTControl::SetSize(int width, int height)
{
    width_ = width;
    height_ = height;
}

bool CDXUTControl::ContainsPoint(int x, int y) const
{
    // The right and bottom edges are excluded, so touching controls do not share a pixel: at x =
    // 10 with width 20, columns 10 to 29 are inside and 30 is not. A zero or negative size
    // contains no point.
    return x >= x_ && y >= y_ && x < x_ + width_ && y < y_ + height_;
}

bool CDXUTControl::HandleMouse(UINT, int, int)
{
    return false;
}

bool CDXUTControl::HandleKeyboard(UINT, WPARAM)
{
    return false;
}

CDXUTStatic::CDXUTStatic(CDXUTDialog* dialog, int id, LPCWSTR text, int x, int y, int width, int height)
    : CDXUTStatic(dialog, DXUT_CONTROL_STATIC, id, text, x, y, width, height)
{
}

CDXUTStatic::CDXUTStatic(CDXUTDialog* dialog, UINT type, int id, LPCWSTR text, int x, int y, int width,
                         int height)
    : CDXUTControl(dialog, type, id, x, y, width, height), text_(text ? text : u"")
{
}

HRESULT CDXUTStatic::SetText(LPCWSTR text)
{
    // A null pointer must be replaced first, since a string cannot be assigned from one.
    text_ = text ? text : u"";
    return S_OK;
}

void CDXUTStatic::RenderText(int originX, int originY, D3DCOLOR color) const
{
    RECT rect;
    // Moves the control from dialog coordinates to back-buffer pixels: a dialog at x = 100 with a
    // control at x = 10, width 80, gives left 110 and right 190.
    rect.left = originX + x_;
    rect.top = originY + y_;
    rect.right = rect.left + width_;
    rect.bottom = rect.top + height_;
    platform::DrawDialogText(dialog_, text_, rect, color);
}

void CDXUTStatic::Render(int originX, int originY, float)
{
    // The grey only replaces the colour for this draw. textColor_ is kept and shows again once the
    // control is enabled.
    RenderText(originX, originY, enabled_ ? textColor_ : kDisabledText);
}

CDXUTButton::CDXUTButton(CDXUTDialog* dialog, int id, LPCWSTR text, int x, int y, int width, int height,
                         UINT hotkey)
    : CDXUTStatic(dialog, DXUT_CONTROL_BUTTON, id, text, x, y, width, height)
{
    // Set in the body because hotkey_ belongs to the base class, whose constructors do not take
    // it. Zero means no hot key.
    hotkey_ = hotkey;
}

bool CDXUTButton::HandleMouse(UINT message, int x, int y)
{
    const bool inside = ContainsPoint(x, y);
    switch (message)
    {
    case WM_MOUSEMOVE:
        // Updated on moves outside as well, which is how the highlight goes away. Moves are not
        // taken, so the other controls can update their own hover state.
        hovered_ = inside;
        return false;
    case WM_LBUTTONDOWN:
    // Windows sends a double-click message in place of the second button-down, so without this
    // case every other click of a fast series would be lost.
    case WM_LBUTTONDBLCLK:
        if (!inside)
            return false;
        pressed_ = true;
        return true;
    case WM_LBUTTONUP:
        // A release whose press did not start on this button is left for the other controls.
        if (!pressed_)
            return false;
        // Cleared before the event, so the callback already sees the button as up. It is also
        // cleared when the pointer was dragged off: that cancels the click, though the release is
        // still taken.
        pressed_ = false;
        if (inside && dialog_)
            dialog_->SendEvent(EVENT_BUTTON_CLICKED, true, this);
        return true;
    default:
        return false;
    }
}

bool CDXUTButton::HandleKeyboard(UINT message, WPARAM wParam)
{
    // The zero test keeps a button without a hot key from matching a message whose key code is 0.
    if (hotkey_ == 0 || wParam != hotkey_)
        return false;
    if (message == WM_KEYDOWN)
    {
        // Auto-repeated key-downs only set the flag again. The click is raised once, on key-up.
        pressed_ = true;
        return true;
    }
    // A key-up counts only while the button is held, so a key pressed before the button could
    // receive it raises nothing.
    if (message == WM_KEYUP && pressed_)
    {
        pressed_ = false;
        if (dialog_)
            dialog_->SendEvent(EVENT_BUTTON_CLICKED, true, this);
        return true;
    }
    return false;
}

void CDXUTButton::Render(int originX, int originY, float elapsedTime)
{
    // The highlight follows the pointer with a short ease, so it neither flickers nor lags.
    const float target = (hovered_ && enabled_) ? 1.0f : 0.0f;
    // The remaining distance shrinks by 0.001^(4t), so the ease takes the same time at any frame
    // rate: about 37% of the way in 1/60 s and 99.9% in 0.25 s. The clamp keeps the step between 0
    // and 1, so a negative or very long frame time cannot push the highlight past its target.
    const float step = 1.0f - std::pow(0.001f, std::clamp(elapsedTime, 0.0f, 1.0f) * 4.0f);
    highlight_ += (target - highlight_) * step;

    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const ImVec2 a = ToImGui(originX + x_, originY + y_);
    const ImVec2 b = ToImGui(originX + x_ + width_, originY + y_ + height_);
    // Disabled wins over pressed, and pressed over the eased highlight.
    const ImU32 fill = !enabled_  ? kButtonDisabled
                       : pressed_ ? kButtonPressed
                                  : Blend(kButtonRest, kButtonLit, highlight_);
    list->AddRectFilled(a, b, fill, 4.0f);
    // A default button is marked only by its thicker border.
    list->AddRect(a, b, kButtonBorder, 4.0f, 0, isDefault_ ? 2.0f : 1.0f);
    RenderText(originX, originY, enabled_ ? textColor_ : kDisabledText);
}

// ===================================================================== dialog

CDXUTDialog::~CDXUTDialog()
{
    if (manager_ && registered_)
        manager_->UnregisterDialog(this);
}

void CDXUTDialog::Init(CDXUTDialogResourceManager* manager, bool registerDialog)
{
    // Leaves the old manager first, so a dialog initialised again with another one does not stay
    // in the first one's list.
    if (manager_ && registered_)
        manager_->UnregisterDialog(this);
    manager_ = manager;
    // With a null manager the dialog is never marked registered, even when registration was asked
    // for.
    registered_ = manager && registerDialog;
    if (registered_)
        manager->RegisterDialog(this);
}

void CDXUTDialog::SetCallback(PCALLBACKDXUTGUIEVENT callback, void* userContext)
{
    callback_ = callback;
    userContext_ = userContext;
}

HRESULT CDXUTDialog::AddControl(std::unique_ptr<CDXUTControl> control)
{
    // Null means the caller's non-throwing allocation failed.
    if (!control)
        return E_OUTOFMEMORY;
    // Ids must be unique, because lookups stop at the first match. A refused control is destroyed
    // on return, since this function owns it by now.
    if (GetControl(control->GetID()))
        return E_INVALIDARG;
    controls_.push_back(std::move(control));
    return S_OK;
}

HRESULT CDXUTDialog::AddButton(int id, LPCWSTR text, int x, int y, int width, int height, UINT hotkey,
                               bool isDefault, CDXUTButton** created)
{
    // Cleared up front, so the caller gets null on any failure.
    if (created)
        *created = nullptr;
    std::unique_ptr<CDXUTButton> button(new (std::nothrow)
                                            CDXUTButton(this, id, text, x, y, width, height, hotkey));
    // Taken before ownership moves to AddControl. It is handed out only on success, as a refused
    // control no longer exists by then, and it stays valid until the control is removed or the
    // dialog is destroyed.
    CDXUTButton* raw = button.get();
    if (raw)
        raw->SetDefault(isDefault);
    const HRESULT hr = AddControl(std::move(button));
    if (SUCCEEDED(hr) && created)
        *created = raw;
    return hr;
}

HRESULT CDXUTDialog::AddStatic(int id, LPCWSTR text, int x, int y, int width, int height, bool isDefault,
                               CDXUTStatic** created)
{
    if (created)
        *created = nullptr;
    // Follows the same ownership steps as AddButton.
    std::unique_ptr<CDXUTStatic> label(new (std::nothrow) CDXUTStatic(this, id, text, x, y, width, height));
    CDXUTStatic* raw = label.get();
    if (raw)
        raw->SetDefault(isDefault);
    const HRESULT hr = AddControl(std::move(label));
    if (SUCCEEDED(hr) && created)
        *created = raw;
    return hr;
}

CDXUTControl* CDXUTDialog::GetControl(int id) const
{
    for (const auto& control : controls_)
    {
        if (control->GetID() == id)
            return control.get();
    }
    return nullptr;
}

CDXUTControl* CDXUTDialog::GetControl(int id, UINT type) const
{
    CDXUTControl* control = GetControl(id);
    // A control with the right id but another type counts as not found.
    return control && control->GetType() == type ? control : nullptr;
}

CDXUTButton* CDXUTDialog::GetButton(int id) const
{
    // The cast relies on the type check in GetControl: the type is fixed at construction, and only
    // CDXUTButton passes DXUT_CONTROL_BUTTON.
    return static_cast<CDXUTButton*>(GetControl(id, DXUT_CONTROL_BUTTON));
}

CDXUTStatic* CDXUTDialog::GetStatic(int id) const
{
    return static_cast<CDXUTStatic*>(GetControl(id, DXUT_CONTROL_STATIC));
}

void CDXUTDialog::RemoveControl(int id)
{
    // Destroys the control, so pointers received earlier from AddButton or GetControl must not be
    // used afterwards. An unknown id changes nothing.
    std::erase_if(controls_, [id](const auto& control) { return control->GetID() == id; });
}

void CDXUTDialog::RemoveAllControls()
{
    controls_.clear();
}

void CDXUTDialog::SetLocation(int x, int y)
{
    x_ = x;
    y_ = y;
}

void CDXUTDialog::GetLocation(int& x, int& y) const
{
    x = x_;
    y = y_;
}

void CDXUTDialog::SetSize(int width, int height)
{
    width_ = width;
    height_ = height;
}

bool CDXUTDialog::MsgProc(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!visible_)
        return false;
    switch (message)
    {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    {
        // The macros return signed values, and subtracting the dialog's origin gives the
        // coordinates controls expect: client x = 130 in a dialog at 100 becomes 30. Points left
        // of or above the dialog come out negative and hit no control placed inside it.
        const int x = GET_X_LPARAM(lParam) - x_;
        const int y = GET_Y_LPARAM(lParam) - y_;
        bool taken = false;
        for (const auto& control : controls_)
        {
            // Every control sees moves and releases (to track hover and end presses); the first
            // one that takes a press or release ends the search.
            if (!control->GetEnabled() || !control->GetVisible())
                continue;
            if (control->HandleMouse(message, x, y) && message != WM_MOUSEMOVE)
            {
                taken = true;
                break;
            }
        }
        return taken;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
        // When two buttons share a hot key, the one added first takes it, provided it is enabled
        // and visible.
        for (const auto& control : controls_)
        {
            if (control->GetEnabled() && control->GetVisible() && control->HandleKeyboard(message, wParam))
                return true;
        }
        return false;
    default:
        return false;
    }
}

HRESULT CDXUTDialog::OnRender(float elapsedTime)
{
    // Tested before visibility, so even a hidden dialog reports the missing frame.
    if (!ImGuiFrameUnderway())
        return D3DERR_INVALIDCALL;
    if (!visible_)
        return S_OK;
    // Only the alpha byte decides, so a colour such as 0x00FFFFFF draws nothing either.
    if ((background_ >> 24) != 0)
        ImGui::GetBackgroundDrawList()->AddRectFilled(ToImGui(x_, y_), ToImGui(x_ + width_, y_ + height_),
                                                      ImGuiColor(background_));
    for (const auto& control : controls_)
    {
        if (control->GetVisible())
            control->Render(x_, y_, elapsedTime);
    }
    return S_OK;
}

void CDXUTDialog::SendEvent(UINT event, bool, CDXUTControl* control)
{
    // The callback runs at once, before MsgProc returns to its caller. An event without a control
    // is reported with id 0.
    if (callback_)
        callback_(event, control ? control->GetID() : 0, control, userContext_);
}

// ===================================================================== text

D3DXFONT_DESCW platform::DialogFontDesc()
{
    // Also used by OnD3D9CreateDevice, so a change here affects the font it makes.
    return MakeFontDesc(kDialogFontHeight, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, kDialogFontFace);
}

void platform::DrawDialogText(const CDXUTDialog* dialog, const std::u16string& text, const RECT& rect,
                              D3DCOLOR color)
{
    if (text.empty())
        return;
    // Null when there is no dialog, no manager or no font, for instance after the device was
    // destroyed.
    ID3DXFont* font = dialog && dialog->GetManager() ? dialog->GetManager()->GetFont() : nullptr;
    if (font)
    {
        // A dark outline with the text's own opacity keeps it legible over white models.
        DrawOutlinedText(font, nullptr, text.c_str(), rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE, color,
                         color & 0xFF000000u);
        return;
    }
    // Without the dialog font, Dear ImGui's own font stands in.
    const std::string utf8 = WideToUtf8(text);
    NoteImGuiLetters(utf8);
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const ImVec2 a = ToImGui(rect.left, rect.top);
    const ImVec2 b = ToImGui(rect.right, rect.bottom);
    const ImVec2 size = ImGui::CalcTextSize(utf8.c_str());
    // Centres the text and rounds down to whole units to keep the letters sharp: between 100 and
    // 200, a text 41 wide starts at 129.5, so 129. Text larger than the rectangle overhangs both
    // sides equally and is cut by the clip rectangle.
    const ImVec2 at(std::floor(a.x + (b.x - a.x - size.x) / 2.0f),
                    std::floor(a.y + (b.y - a.y - size.y) / 2.0f));
    list->PushClipRect(a, b, true);
    // A black copy one unit down and right, with the text's own opacity, goes in first so that the
    // text lies over it.
    list->AddText(ImVec2(at.x + 1.0f, at.y + 1.0f), ImGuiColor(color & 0xFF000000u), utf8.c_str());
    list->AddText(at, ImGuiColor(color), utf8.c_str());
    // The draw list is shared with whatever is drawn after this, so the push must be undone or
    // later drawing would be clipped too.
    list->PopClipRect();
}
