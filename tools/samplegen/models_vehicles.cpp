// This file contains the makers of the two vehicles: the propeller aeroplane (several materials,
// textures next to the model, a turned propeller frame) and the car (binary, materials shared by
// reference, one frame per wheel). Both are built in memory; nothing here touches files.
#include "models.h"

#include <cmath>

namespace samplegen
{

namespace
{

// A hard-edged stripe test: 1 when x lies strictly within halfWidth of the centre, otherwise 0,
// with no blending between. For example, Band(0.95, 0.9, 0.06) is 1 because 0.05 < 0.06.
float Band(float x, float centre, float halfWidth)
{
    return std::fabs(x - centre) < halfWidth ? 1.0f : 0.0f;
}

} // namespace

// Everything that stays rigid is merged into one body mesh whose faces carry their own material
// numbers. Only the propeller stays apart, in a child frame, so its angle can change without
// touching a vertex.
SampleModel MakeAirplane()
{
    SampleModel s{"Airplane/airplane.x", Encoding::Text, {}, {}};
    // These values index the material list assigned below, so both must keep the same order: kTail
    // is 2 and picks the third entry, "Tail".
    enum : std::uint32_t
    {
        kBody,
        kWing,
        kTail,
        kPropeller
    };
    // Materials give bare file names, while the textures pushed at the end carry the "Airplane/"
    // folder as well. A renamed image has to change in both places.
    s.model.materials = {MakeMaterial("Fuselage", {0.95f, 0.95f, 0.95f, 1.0f}, "airplane_body.png", 50.0f),
                         MakeMaterial("Wing", {0.8f, 0.82f, 0.85f, 1.0f}, "airplane_wing.png", 40.0f),
                         MakeMaterial("Tail", {0.8f, 0.1f, 0.1f, 1.0f}, "airplane_tail.png", 40.0f),
                         MakeMaterial("Propeller", {0.2f, 0.2f, 0.22f, 1.0f}, "airplane_prop.png", 30.0f)};

    // The fuselage is a lathe along +Y laid along +X: nose at +X, and the lathe's u = 0.75 seam
    // side faces -Z, towards a viewer in front.
    MeshPart body;
    // Each pair is radius, then height along the axis. The radius is 0 at both ends, so the hull
    // closes to a point at tail (-2.45) and nose (1.98) without separate caps.
    AddLathe(body,
             SmoothProfile({{0.0f, -2.45f},
                            {0.07f, -2.4f},
                            {0.2f, -1.6f},
                            {0.34f, -0.6f},
                            {0.38f, 0.2f},
                            {0.38f, 1.1f},
                            {0.35f, 1.5f},
                            {0.28f, 1.78f},
                            {0.17f, 1.94f},
                            {0.0f, 1.98f}},
                           50.0f),
             40, kBody);
    // This turn must come before any wing or fin is added, because those are given in final axes
    // with x along the fuselage and would otherwise be turned along with the hull.
    body.Transform(Mat4::RotationZ(-kPi / 2.0f));

    // Wings and stabilisers: plan outlines (x along the fuselage, span) turned into the XZ plane.
    const auto flat = [&](std::vector<Vec2> outline, float thickness, float height, std::uint32_t material)
    {
        // A separate mesh lets the panel be turned without moving what the body already holds. The
        // panel has to be turned first and lifted second; lifted first, its height would be swung
        // round into the Z direction. The wing, 0.09 thick at height -0.18, thus fills y from
        // -0.225 to -0.135.
        MeshPart panel;
        AddConvexPrism(panel, outline, -thickness / 2.0f, thickness / 2.0f, material);
        panel.Transform(Mat4::RotationX(kPi / 2.0f) * Mat4::Translation({0.0f, height, 0.0f}));
        body.Append(panel);
    };
    // One outline spans both wings. It stays convex, as the prism needs, because it is widest at
    // the centreline: the chord is 1.0 there (-0.25 to 0.75) and 0.4 at the tips. Sweeping the
    // trailing edge back would notch the outline.
    flat({{0.35f, -2.7f}, {0.75f, 0.0f}, {0.35f, 2.7f}, {-0.05f, 2.7f}, {-0.25f, 0.0f}, {-0.05f, -2.7f}},
         0.09f, -0.18f, kWing);
    flat({{-1.85f, -1.0f}, {-1.6f, 0.0f}, {-1.85f, 1.0f}, {-2.1f, 1.0f}, {-2.35f, 0.0f}, {-2.1f, -1.0f}},
         0.05f, 0.05f, kTail);
    // The fin stands upright in the XY plane.
    AddConvexPrism(body, {{-2.45f, 0.05f}, {-1.65f, 0.05f}, {-2.15f, 0.95f}, {-2.5f, 0.98f}}, -0.035f, 0.035f,
                   kTail);

    // The propeller has its own frame at the nose, turned a little about the flight axis.
    MeshPart propeller;
    // A cone that tapers from radius 0.17 to a point over a length of 0.32. The base nearly
    // matches the hull, whose radius is 0.17 at x = 1.94, so the cone carries on the line of the
    // nose.
    AddFrustum(propeller, 0.17f, 0.0f, 0.0f, 0.32f, 20, kPropeller);
    propeller.Transform(Mat4::RotationZ(-kPi / 2.0f));
    for (const float side : {-1.0f, 1.0f})
    {
        MeshPart blade;
        AddBox(blade, {0.06f, 0.0f, -0.07f}, {0.1f, 1.05f, 0.07f}, kPropeller);
        // The blade is first pitched about its own length, then swung to its side. A half turn
        // about the flight axis, unlike a mirror image, gives both blades the same sense of twist,
        // as a propeller needs.
        blade.Transform(Mat4::RotationY(0.35f) * Mat4::RotationX(side > 0.0f ? 0.0f : kPi));
        propeller.Append(blade);
    }
    // The body is moved out here, so every part that belongs to it must have been appended before
    // this point.
    Frame root = SingleMeshFrame("Airplane", std::move(body));
    Frame prop = SingleMeshFrame("Propeller", std::move(propeller));
    // The rotation is about X and the shift is along X, so the hub stays on the flight axis
    // whatever the angle. The cone's tip ends at x = 1.93 + 0.32 = 2.25.
    prop.transform = Mat4::RotationX(0.6f) * Mat4::Translation({1.93f, 0.0f, 0.0f});
    root.children.push_back(std::move(prop));
    s.model.root = std::move(root);

    s.textures.push_back(
        {"Airplane/airplane_body.png",
         PaintImage(
             256, 256,
             [](float u, float v)
             {
                 // u: 0 underneath, 0.25 and 0.75 the sides, 0.5 on top; v: 0 at the nose.
                 const float side = std::fmin(std::fabs(u - 0.25f), std::fabs(u - 0.75f));
                 // Gives the distance from the side line a sign, positive above it and negative
                 // below, so one test serves both flanks. At u = 0.3 and u = 0.7 windowRow is
                 // 0.05, inside the window band; at u = 0.2 it is -0.05, so no window appears on
                 // the belly.
                 const float towardsTop = u > 0.25f && u < 0.75f ? 1.0f : -1.0f;
                 // The checks run from base coat to detail and each may overwrite the last, so
                 // their order decides what lies on top.
                 Color c = u < 0.2f || u > 0.8f ? Color{0.78f, 0.8f, 0.84f} : Color{0.97f, 0.97f, 0.97f};
                 if (side < 0.025f)
                     c = {0.8f, 0.08f, 0.08f}; // the cheat line
                 // A row of cabin windows just above the line.
                 const float windowRow = side * towardsTop;
                 // The pattern repeats every 1/40 of v, and the first 55 percent of each period is
                 // glass. Between v = 0.22 and 0.55, v * 40 runs from 8.8 to 22, which gives 13
                 // windows on each side.
                 if (windowRow > 0.045f && windowRow < 0.075f && v > 0.22f && v < 0.55f &&
                     std::fmod(v * 40.0f, 1.0f) < 0.55f)
                     c = {0.12f, 0.18f, 0.3f};
                 // The windscreen wraps round the top just behind the nose.
                 if (v > 0.1f && v < 0.16f && std::fabs(u - 0.5f) < 0.14f)
                     c = {0.1f, 0.16f, 0.28f};
                 if (v < 0.035f)
                     c = {0.8f, 0.08f, 0.08f};
                 return c;
             })});
    s.textures.push_back(
        {"Airplane/airplane_wing.png", PaintImage(128, 128,
                                                  [](float u, float v)
                                                  {
                                                      Color c{0.82f, 0.84f, 0.87f};
                                                      if (std::fmod(u * 10.0f, 1.0f) < 0.04f ||
                                                          std::fmod(v * 6.0f, 1.0f) < 0.04f)
                                                          c = {0.62f, 0.64f, 0.68f}; // panel lines
                                                      // Tested after the panel lines so that the red
                                                      // covers them.
                                                      if (v < 0.07f || v > 0.93f)
                                                          c = {0.8f, 0.08f, 0.08f}; // wing tips
                                                      return c;
                                                  })});
    // The flash is centred on v = 0.9 - 0.6u, so it climbs from 0.9 at u = 0 to 0.3 at u = 1, and
    // it is 0.12 high throughout.
    s.textures.push_back({"Airplane/airplane_tail.png", PaintImage(64, 64,
                                                                   [](float u, float v)
                                                                   {
                                                                       // A white flash slanting up the fin.
                                                                       return Band(v, 1.0f - u * 0.6f - 0.1f,
                                                                                   0.06f) > 0.0f
                                                                                  ? Color{0.97f, 0.97f, 0.97f}
                                                                                  : Color{0.8f, 0.08f, 0.08f};
                                                                   })});
    s.textures.push_back(
        {"Airplane/airplane_prop.png",
         PaintImage(32, 64,
                    [](float, float v) {
                        return v < 0.12f ? Color{0.95f, 0.8f, 0.1f} : Color{0.18f, 0.18f, 0.2f};
                    })});
    return s;
}

// The body, lamps and bumpers form one mesh in the root frame, with x forwards and y up. The
// wheels hang below it as four child frames, each with its own copy of one wheel mesh.
SampleModel MakeCar()
{
    SampleModel s{"Car/car2.x", Encoding::Binary, {}, {}};
    // Indexes into the material list below, used both for faces and for the emissive settings, so
    // the two orders must agree.
    enum : std::uint32_t
    {
        kPaint,
        kGlass,
        kTire,
        kChrome,
        kHeadlight,
        kTaillight
    };
    s.model.sharedMaterials = true;
    s.model.materials = {MakeMaterial("CarPaint", {0.8f, 0.05f, 0.05f, 1.0f}, "car_paint.png", 80.0f),
                         MakeMaterial("CarGlass", {0.15f, 0.2f, 0.3f, 1.0f}, "car_glass.png", 100.0f),
                         MakeMaterial("Rubber", {0.08f, 0.08f, 0.08f, 1.0f}, "car_tire.png", 5.0f),
                         MakeMaterial("Chrome", {0.8f, 0.8f, 0.82f, 1.0f}, "car_chrome.png", 120.0f),
                         MakeMaterial("Headlight", {1.0f, 0.97f, 0.8f, 1.0f}, "car_headlight.png", 100.0f),
                         MakeMaterial("Taillight", {0.9f, 0.05f, 0.05f, 1.0f}, "car_taillight.png", 100.0f)};
    // MakeMaterial takes no emissive colour, so it is set afterwards; it lets the lamps look lit
    // even where no light falls on them.
    s.model.materials[kHeadlight].emissive[0] = 0.6f;
    s.model.materials[kHeadlight].emissive[1] = 0.6f;
    s.model.materials[kHeadlight].emissive[2] = 0.5f;

    // Side outlines (x forwards, y up) pushed out across the car's width.
    MeshPart body;
    AddConvexPrism(
        body, {{-2.0f, 0.25f}, {2.0f, 0.25f}, {2.12f, 0.55f}, {1.9f, 0.84f}, {-1.95f, 0.9f}, {-2.1f, 0.6f}},
        -0.9f, 0.9f, kPaint);
    // The cabin starts at y = 0.85, slightly below the hull's sloping top, which is about 0.855 at
    // the cabin's front and 0.894 at its back. The overlap leaves no gap between them.
    AddConvexPrism(body, {{-1.55f, 0.85f}, {0.95f, 0.85f}, {0.25f, 1.45f}, {-1.2f, 1.45f}}, -0.78f, 0.78f,
                   kPaint);
    // Glass sits a hair proud of the cabin so that it never fights with the paint for a pixel.
    for (const float z : {-1.0f, 1.0f})
    {
        MeshPart pane;
        // The cabin side is at 0.78, so the pane's inner face is buried by 0.005 and its outer
        // face stands 0.01 clear.
        AddConvexPrism(pane, {{-1.38f, 0.93f}, {0.76f, 0.93f}, {0.2f, 1.38f}, {-1.12f, 1.38f}}, 0.775f, 0.79f,
                       kGlass);
        // Mirrored rather than turned, because the window's front and rear slopes differ and a
        // half turn would swap them.
        pane.Transform(Mat4::Scaling({1.0f, 1.0f, z}));
        body.Append(pane);
        // The pillar that divides the side window. It reaches from 0.785 to 0.805, past the glass
        // at 0.79, and is taller than the pane, so it hides the glass behind it.
        AddBox(body, {-0.42f, 0.9f, z * 0.795f - 0.01f}, {-0.3f, 1.43f, z * 0.795f + 0.01f}, kPaint);
    }
    const Vec3 screenBottom{0.86f, 0.9f, -0.7f}, screenTop{0.31f, 1.4f, -0.7f};
    AddSlab(body, screenBottom, screenTop - screenBottom, {0.0f, 0.0f, 1.4f}, {0.6f, 0.7f, 0.0f}, 0.012f,
            kGlass);
    const Vec3 rearBottom{-1.5f, 0.93f, -0.7f}, rearTop{-1.24f, 1.4f, -0.7f};
    AddSlab(body, rearBottom, rearTop - rearBottom, {0.0f, 0.0f, 1.4f}, {-0.6f, 0.3f, 0.0f}, 0.012f, kGlass);
    for (const float z : {-0.6f, 0.6f})
    {
        // The centre lies almost on the sloping front, where x is about 2.07 at this height, so
        // roughly half of each lamp is sunk into the hull.
        AddSphere(body, {2.06f, 0.62f, z}, {0.07f, 0.08f, 0.16f}, 8, 12, kHeadlight);
        AddBox(body, {-2.12f, 0.62f, z - 0.16f}, {-2.02f, 0.74f, z + 0.16f}, kTaillight);
    }
    AddBox(body, {1.95f, 0.22f, -0.92f}, {2.2f, 0.4f, 0.92f}, kChrome);
    AddBox(body, {-2.2f, 0.22f, -0.92f}, {-1.95f, 0.4f, 0.92f}, kChrome);

    Frame root = SingleMeshFrame("Car", std::move(body));
    // One wheel, built about +Z at the origin, placed by four frames.
    MeshPart wheel;
    // The tyre is an open ring: its profile starts and ends at radius 0.2 and leaves a hole for
    // the rim.
    AddLathe(wheel,
             SmoothProfile({{0.2f, -0.12f},
                            {0.3f, -0.12f},
                            {0.36f, -0.09f},
                            {0.38f, 0.0f},
                            {0.36f, 0.09f},
                            {0.3f, 0.12f},
                            {0.2f, 0.12f}},
                           40.0f),
             32, kTire);
    // At radius 0.21 the rim overlaps the tyre's inner edge by 0.01, so no gap shows, and it sits
    // 0.02 inside the tyre's sides.
    AddFrustum(wheel, 0.21f, -0.1f, 0.21f, 0.1f, 24, kChrome);
    AddFrustum(wheel, 0.07f, -0.13f, 0.07f, 0.13f, 12, kTire);
    // Turns the axle from Y to Z, across the car. The wheel is symmetrical about its middle, so
    // one mesh serves both sides.
    wheel.Transform(Mat4::RotationX(kPi / 2.0f));
    const struct
    {
        const char* name;
        // The height 0.38 equals the tyre's largest radius, so the wheels touch y = 0. The tyre
        // reaches z = 0.8 + 0.12 = 0.92, just outside the hull's side at 0.9; with less, the hull
        // would hide it.
        Vec3 at;
    } wheels[] = {{"WheelFrontLeft", {1.3f, 0.38f, -0.8f}},
                  {"WheelFrontRight", {1.3f, 0.38f, 0.8f}},
                  {"WheelRearLeft", {-1.3f, 0.38f, -0.8f}},
                  {"WheelRearRight", {-1.3f, 0.38f, 0.8f}}};
    for (const auto& w : wheels)
    {
        // The wheel is passed as a copy on purpose; moving it would leave nothing for the later
        // frames.
        Frame frame = SingleMeshFrame(w.name, wheel);
        frame.transform = Mat4::Translation(w.at);
        root.children.push_back(std::move(frame));
    }
    s.model.root = std::move(root);

    s.textures.push_back(
        {"Car/car_paint.png", PaintImage(64, 64,
                                         [](float u, float v)
                                         {
                                             const float flake = Fractal3(u * 32.0f, v * 32.0f, 0.0f, 2, 41u);
                                             return Scale(Color{0.78f, 0.05f, 0.05f}, 0.9f + flake * 0.2f);
                                         })});
    s.textures.push_back(
        {"Car/car_glass.png",
         PaintImage(64, 64,
                    [](float u, float v)
                    {
                        // Diagonal streaks where u + v has just passed a multiple of 0.5: u = 0.3,
                        // v = 0.22 leaves 0.02 and is lit. Crossing the image adds exactly two
                        // periods, so the streaks meet at opposite edges.
                        const float streak = std::fmod(u + v, 0.5f) < 0.06f ? 0.2f : 0.0f;
                        return Mix(Color{0.12f, 0.16f, 0.24f}, Color{0.6f, 0.7f, 0.8f}, streak);
                    })});
    s.textures.push_back({"Car/car_tire.png", PaintImage(64, 64,
                                                         [](float u, float)
                                                         {
                                                             // Tread grooves across the running surface.
                                                             return std::fmod(u * 48.0f, 1.0f) < 0.3f
                                                                        ? Color{0.04f, 0.04f, 0.04f}
                                                                        : Color{0.13f, 0.13f, 0.14f};
                                                         })});
    s.textures.push_back({"Car/car_chrome.png", PaintImage(64, 64,
                                                           [](float, float v) {
                                                               // Only v matters, which gives level bands like a
                                                               // reflected horizon: darkest near v = 0.17 and 0.87,
                                                               // brightest near 0.52.
                                                               return Mix(Color{0.95f, 0.96f, 1.0f},
                                                                          Color{0.45f, 0.47f, 0.5f},
                                                                          0.5f + 0.5f * std::sin(v * 9.0f));
                                                           })});
    // The lamps need few texels because their colour barely varies: a noise value of 0.9 scales
    // the headlight by 1.04 and the taillight by 1.08.
    s.textures.push_back({"Car/car_headlight.png", PaintSpeckled({1.0f, 0.97f, 0.82f}, 0.1f, 42u, 16)});
    s.textures.push_back({"Car/car_taillight.png", PaintSpeckled({0.9f, 0.06f, 0.05f}, 0.2f, 43u, 16)});
    return s;
}

} // namespace samplegen
