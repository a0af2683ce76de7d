// This file contains the makers of the rounder sample figures: the teapot (compressed text), the
// bearded dwarf (a frame per limb) and the spiky virus (compressed binary, large enough to need
// several compressed blocks). All are built in memory; nothing here touches files.
#include "models.h"

#include <cmath>

namespace samplegen
{

namespace
{

// Evaluates a cubic Bezier curve through its four Bernstein weights, which add up to 1 at any t.
// The curve starts at a for t = 0 and ends at d for t = 1, while b and c only pull it towards
// themselves: at t = 0.5 the weights are 0.125, 0.375, 0.375 and 0.125. The teapot's spout and
// handle use it as their sweep path.
Vec3 Bezier3(Vec3 a, Vec3 b, Vec3 c, Vec3 d, float t)
{
    const float s = 1.0f - t;
    return a * (s * s * s) + b * (3.0f * s * s * t) + c * (3.0f * s * t * t) + d * (t * t * t);
}

} // namespace

SampleModel MakeTeapot()
{
    SampleModel s{"Misc/teapot.x", Encoding::CompressedText, {}, {}};
    // The last argument of the Add calls below is an index into this list, 0 for porcelain and 1
    // for gold, so reordering it recolours the parts. The texture names carry no folder, while the
    // images at the end are stored under Misc/, next to the model.
    s.model.materials = {
        MakeMaterial("Porcelain", {0.95f, 0.95f, 0.97f, 1.0f}, "teapot_porcelain.png", 90.0f),
        MakeMaterial("GoldTrim", {0.9f, 0.7f, 0.25f, 1.0f}, "teapot_gold.png", 100.0f)};
    MeshPart part;
    // Profile points are radius and height, from the axis at the bottom up to the rim. The body
    // stays open at the top, at radius 0.63 and height 1.34; the lid's wider edge, 0.67, covers
    // that opening.
    AddLathe(part,
             SmoothProfile({{0.0f, 0.0f},
                            {0.55f, 0.0f},
                            {0.62f, 0.04f},
                            {0.84f, 0.24f},
                            {0.97f, 0.52f},
                            {1.0f, 0.75f},
                            {0.95f, 0.98f},
                            {0.83f, 1.17f},
                            {0.7f, 1.29f},
                            {0.63f, 1.34f}},
                           35.0f),
             48, 0);
    // The lid closes the opening from just below the rim; the gold knob sits on top.
    AddLathe(part,
             SmoothProfile({{0.0f, 1.32f},
                            {0.67f, 1.32f},
                            {0.66f, 1.37f},
                            {0.52f, 1.47f},
                            {0.3f, 1.55f},
                            {0.12f, 1.6f},
                            {0.0f, 1.61f}},
                           35.0f),
             48, 0);
    AddLathe(
        part,
        SmoothProfile(
            {{0.0f, 1.58f}, {0.09f, 1.6f}, {0.07f, 1.66f}, {0.13f, 1.74f}, {0.09f, 1.82f}, {0.0f, 1.85f}},
            60.0f),
        24, 1);
    SweepOptions spout;
    spout.steps = 40;
    spout.sides = 20;
    // The path starts at x = 0.75, inside the belly, which is about 0.92 wide at that height, so
    // the join is hidden. The radius shrinks from 0.24, and the t^12 term stays near zero until
    // the end, where it flares the lip: about 0.113 near t = 0.92, then 0.12 at t = 1 instead of
    // 0.09.
    AddSweep(
        part,
        [](float t) {
            return Bezier3({0.75f, 0.42f, 0.0f}, {1.3f, 0.45f, 0.0f}, {1.45f, 0.9f, 0.0f},
                           {1.78f, 1.3f, 0.0f}, t);
        },
        [](float t) { return 0.24f - 0.15f * t + 0.03f * std::pow(t, 12.0f); }, spout, 0);
    SweepOptions handle;
    handle.steps = 40;
    handle.sides = 14;
    // Both ends of the path lie just inside the body's wall, for example x = -0.86 where the wall
    // is at about -0.87. Slimming the body without moving these points would leave the handle
    // floating.
    AddSweep(
        part,
        [](float t)
        {
            return Bezier3({-0.86f, 1.1f, 0.0f}, {-1.75f, 1.2f, 0.0f}, {-1.7f, 0.25f, 0.0f},
                           {-0.9f, 0.38f, 0.0f}, t);
        },
        [](float) { return 0.075f; }, handle, 0);
    s.model.root = SingleMeshFrame("Teapot", std::move(part));
    s.textures.push_back({"Misc/teapot_porcelain.png",
                          PaintImage(256, 128,
                                     [](float u, float v)
                                     {
                                         // Blue bands with a row of dots round the belly, on white glaze.
                                         const Color white{0.96f, 0.96f, 0.98f}, blue{0.12f, 0.25f, 0.62f};
                                         if ((v > 0.3f && v < 0.32f) || (v > 0.5f && v < 0.52f))
                                             return blue;
                                         // du repeats 24 times round the pot and dv is centred on
                                         // v = 0.41, between the two bands. The factors 24 and 12
                                         // match the 256 by 128 image, so a dot of radius 0.3 is
                                         // about 3.2 texels both ways and comes out round.
                                         const float du = std::fmod(u * 24.0f, 1.0f) - 0.5f,
                                                     dv = (v - 0.41f) * 12.0f;
                                         if (du * du + dv * dv < 0.09f)
                                             return blue;
                                         return white;
                                     })});
    s.textures.push_back({"Misc/teapot_gold.png", PaintSpeckled({0.9f, 0.7f, 0.25f}, 0.3f, 51u, 32)});
    return s;
}

SampleModel MakeDwarf()
{
    SampleModel s{"Dwarf/Dwarf.x", Encoding::Text, {}, {}};
    // These values are the material indices passed to the Add calls, so they must stay in the same
    // order as the materials list that follows.
    enum : std::uint32_t
    {
        kSkin,
        kTunic,
        kTrousers,
        kBoots,
        kBelt,
        kBuckle,
        kBeard,
        kHat,
        kEyes
    };
    s.model.materials = {MakeMaterial("Skin", {0.95f, 0.75f, 0.62f, 1.0f}, "dwarf_skin.png", 10.0f),
                         MakeMaterial("Tunic", {0.2f, 0.5f, 0.25f, 1.0f}, "dwarf_tunic.png", 8.0f),
                         MakeMaterial("Trousers", {0.45f, 0.3f, 0.18f, 1.0f}, "dwarf_trousers.png", 8.0f),
                         MakeMaterial("Boots", {0.25f, 0.15f, 0.08f, 1.0f}, "dwarf_boots.png", 30.0f),
                         MakeMaterial("Belt", {0.15f, 0.1f, 0.06f, 1.0f}, "dwarf_belt.png", 30.0f),
                         MakeMaterial("Buckle", {0.95f, 0.78f, 0.25f, 1.0f}, "dwarf_buckle.png", 100.0f),
                         MakeMaterial("Beard", {0.92f, 0.92f, 0.9f, 1.0f}, "dwarf_beard.png", 5.0f),
                         MakeMaterial("Hat", {0.8f, 0.1f, 0.1f, 1.0f}, "dwarf_hat.png", 10.0f),
                         MakeMaterial("Eyes", {0.05f, 0.05f, 0.08f, 1.0f}, "dwarf_eyes.png", 100.0f)};

    Frame root;
    root.name = "Dwarf";
    // The torso frame holds the body and the belt; head, arms and legs hang off it in frames of
    // their own. The figure faces -Z.
    MeshPart torso;
    AddLathe(torso,
             SmoothProfile({{0.0f, 0.55f},
                            {0.42f, 0.55f},
                            {0.5f, 0.8f},
                            {0.52f, 1.0f},
                            {0.46f, 1.2f},
                            {0.3f, 1.33f},
                            {0.0f, 1.36f}},
                           50.0f),
             32, kTunic);
    // The belt's radius of 0.525 is just more than the tunic's widest profile point, 0.52, so the
    // cloth does not show through. The buckle spans z = -0.56 to -0.5 and therefore straddles the
    // belt's front surface.
    AddFrustum(torso, 0.525f, 0.78f, 0.525f, 0.88f, 32, kBelt);
    AddBox(torso, {-0.09f, 0.76f, -0.56f}, {0.09f, 0.9f, -0.5f}, kBuckle);
    Frame torsoFrame = SingleMeshFrame("Torso", std::move(torso));

    // The head is modelled around its own origin at the neck, and the frame's translation lifts it
    // by 1.3. The skull's lowest point then sits at 1.28, sunk into the torso, whose top is at
    // 1.36, so no gap shows.
    MeshPart head;
    AddSphere(head, {0.0f, 0.28f, 0.0f}, {0.3f, 0.3f, 0.3f}, 20, 28, kSkin);
    AddSphere(head, {0.0f, 0.25f, -0.3f}, {0.07f, 0.07f, 0.07f}, 8, 12, kSkin);
    for (const float x : {-0.11f, 0.11f})
        AddSphere(head, {x, 0.34f, -0.26f}, {0.035f, 0.035f, 0.035f}, 6, 10, kEyes);
    // The beard: a flattened cone from the chin down over the chest, its tip at the bottom, with a
    // round chin part and a moustache under the nose.
    const Vec3 beardTip{0.0f, -0.6f, -0.68f}, beardTop{0.0f, 0.15f, -0.25f};
    MeshPart beard;
    // The cone is built upright with its point at the origin and a length equal to the distance
    // from tip to top, about 0.86. The transforms then apply from left to right: flatten in z
    // while it still stands along Y, tilt it, and move the point to beardTip. That makes the wide
    // end land on beardTop.
    AddFrustum(beard, 0.0f, 0.0f, 0.27f, Length(beardTop - beardTip), 28, kBeard);
    beard.Transform(Mat4::Scaling({1.0f, 1.0f, 0.6f}) * Mat4::AlignYTo(beardTop - beardTip) *
                    Mat4::Translation(beardTip));
    head.Append(beard);
    AddSphere(head, {0.0f, 0.05f, -0.16f}, {0.25f, 0.17f, 0.18f}, 12, 20, kBeard);
    AddSphere(head, {0.0f, 0.17f, -0.29f}, {0.17f, 0.05f, 0.07f}, 8, 16, kBeard);
    MeshPart hat;
    AddFrustum(hat, 0.37f, 0.4f, 0.37f, 0.47f, 32, kHat);
    AddFrustum(hat, 0.31f, 0.47f, 0.0f, 1.25f, 32, kHat);
    // The hat is a separate part until here so that the tilt of 0.18 radians, about 10 degrees,
    // does not turn the face. It pivots about the head's origin at the neck, which also shifts the
    // hat slightly sideways.
    hat.Transform(Mat4::RotationZ(0.18f));
    head.Append(hat);
    Frame headFrame = SingleMeshFrame("Head", std::move(head));
    headFrame.transform = Mat4::Translation({0.0f, 1.3f, 0.0f});
    torsoFrame.children.push_back(std::move(headFrame));

    for (const float side : {-1.0f, 1.0f})
    {
        // The arm hangs down from a shoulder at its origin, so the frame's rotation swings it
        // there before the translation puts it on the torso. For side = 1 the hand goes from (0,
        // -0.7) to about (0.21, -0.67), and ends near (0.71, 0.53).
        MeshPart arm;
        AddFrustum(arm, 0.09f, -0.62f, 0.12f, 0.0f, 16, kTunic);
        AddSphere(arm, {0.0f, -0.7f, 0.0f}, {0.11f, 0.11f, 0.11f}, 10, 14, kSkin);
        Frame armFrame = SingleMeshFrame(side < 0.0f ? "ArmLeft" : "ArmRight", std::move(arm));
        // Turned about Z so that the hands hang a little away from the body.
        armFrame.transform = Mat4::RotationZ(side * 0.3f) * Mat4::Translation({side * 0.5f, 1.2f, 0.0f});
        torsoFrame.children.push_back(std::move(armFrame));

        MeshPart leg;
        AddFrustum(leg, 0.15f, 0.12f, 0.17f, 0.62f, 16, kTrousers);
        // The boot is pushed towards -Z, the way the figure faces: the toe reaches z = -0.33 and
        // the heel only 0.19.
        AddSphere(leg, {0.0f, 0.1f, -0.07f}, {0.17f, 0.12f, 0.26f}, 10, 16, kBoots);
        Frame legFrame = SingleMeshFrame(side < 0.0f ? "LegLeft" : "LegRight", std::move(leg));
        legFrame.transform = Mat4::Translation({side * 0.21f, 0.0f, 0.0f});
        // Legs are children of the root, beside the torso, so a transform on the torso frame
        // carries the head and arms but leaves the legs standing.
        root.children.push_back(std::move(legFrame));
    }
    // The torso is moved into the root only now because the loop above still adds the arms to it.
    root.children.push_back(std::move(torsoFrame));
    s.model.root = std::move(root);

    s.textures.push_back({"Dwarf/dwarf_skin.png", PaintSpeckled({0.95f, 0.74f, 0.6f}, 0.12f, 61u)});
    s.textures.push_back({"Dwarf/dwarf_tunic.png",
                          PaintImage(64, 64,
                                     [](float u, float v)
                                     {
                                         // Comparing the two halves with != gives a checkerboard.
                                         // Half a cycle is 1/64 of the image, so each square is
                                         // one texel; another image size or factor would change
                                         // the weave.
                                         const float weave = (std::fmod(u * 32.0f, 1.0f) < 0.5f) !=
                                                                     (std::fmod(v * 32.0f, 1.0f) < 0.5f)
                                                                 ? 1.0f
                                                                 : 0.9f;
                                         return Scale(Color{0.2f, 0.5f, 0.25f}, weave);
                                     })});
    s.textures.push_back({"Dwarf/dwarf_trousers.png", PaintSpeckled({0.45f, 0.3f, 0.18f}, 0.25f, 62u)});
    s.textures.push_back({"Dwarf/dwarf_boots.png", PaintSpeckled({0.28f, 0.17f, 0.09f}, 0.35f, 63u)});
    s.textures.push_back({"Dwarf/dwarf_belt.png", PaintSpeckled({0.15f, 0.1f, 0.06f}, 0.3f, 64u, 16)});
    s.textures.push_back({"Dwarf/dwarf_buckle.png", PaintSpeckled({0.95f, 0.78f, 0.25f}, 0.2f, 65u, 16)});
    s.textures.push_back({"Dwarf/dwarf_beard.png",
                          PaintImage(64, 64,
                                     [](float u, float v)
                                     {
                                         // Strands running down the beard.
                                         const float strands =
                                             WrappedFractal(u * 24.0f, v * 2.0f, 24.0f, 3, 66u);
                                         // The noise spans 24 units across but only 2 down, which
                                         // stretches it into long vertical strands. Its wrap
                                         // argument equals the span in u, so the strands meet at
                                         // the seam.
                                         return Scale(Color{0.93f, 0.92f, 0.9f}, 0.8f + strands * 0.25f);
                                     })});
    s.textures.push_back({"Dwarf/dwarf_hat.png", PaintSpeckled({0.82f, 0.1f, 0.1f}, 0.2f, 67u)});
    s.textures.push_back({"Dwarf/dwarf_eyes.png", PaintSpeckled({0.05f, 0.05f, 0.08f}, 0.1f, 68u, 8)});
    return s;
}

SampleModel MakeVirus()
{
    SampleModel s{"Virus/cytovirus.x", Encoding::CompressedBinary, {}, {}};
    s.model.materials = {MakeMaterial("Capsid", {0.55f, 0.3f, 0.65f, 1.0f}, "cytovirus_capsid.png", 20.0f),
                         MakeMaterial("Stalk", {0.9f, 0.75f, 0.8f, 1.0f}, "cytovirus_stalk.png", 20.0f),
                         MakeMaterial("Knob", {1.0f, 0.45f, 0.15f, 1.0f}, "cytovirus_knob.png", 60.0f)};
    MeshPart part;
    AddSphere(part, {}, {1.0f, 1.0f, 1.0f}, 32, 48, 0);
    // Spikes spread evenly over the sphere along a golden-angle spiral.
    constexpr int kSpikes = 42;
    const float goldenAngle = kPi * (3.0f - std::sqrt(5.0f));
    for (int i = 0; i < kSpikes; ++i)
    {
        // Equal steps in y cut the sphere into bands of equal area, one for each spike. The half
        // step keeps y off the poles, from about 0.976 to -0.976, so the square root below stays
        // positive and direction has unit length.
        const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(kSpikes);
        const float ring = std::sqrt(1.0f - y * y);
        const float angle = goldenAngle * static_cast<float>(i);
        const Vec3 direction{ring * std::cos(angle), y, ring * std::sin(angle)};
        MeshPart spike;
        // The spike is built along +Y at its final distance from the centre, so turning it is
        // enough and no translation is needed. Its base at 0.9 is buried in the unit sphere, and
        // its tip at 1.45 ends inside the knob, which begins at 1.405.
        AddLathe(spike,
                 SmoothProfile(
                     {{0.0f, 0.9f}, {0.09f, 0.95f}, {0.045f, 1.05f}, {0.035f, 1.42f}, {0.0f, 1.45f}}, 40.0f),
                 12, 1);
        AddSphere(spike, {0.0f, 1.5f, 0.0f}, {0.095f, 0.095f, 0.095f}, 8, 12, 2);
        spike.Transform(Mat4::AlignYTo(direction));
        part.Append(spike);
    }
    s.model.root = SingleMeshFrame("Cytovirus", std::move(part));
    s.textures.push_back(
        {"Virus/cytovirus_capsid.png",
         PaintImage(256, 128,
                    [](float u, float v)
                    {
                        // Cells of the coat: dark seams where the noise crosses its middle.
                        const float n = WrappedFractal(u * 12.0f, v * 6.0f, 12.0f, 4, 71u);
                        // The same noise value picks the colour and the seam: values between 0.47
                        // and 0.53 are darkened to 60 percent, which draws thin lines between the
                        // lighter and darker cells.
                        const float seam = std::fabs(n - 0.5f) < 0.03f ? 0.6f : 1.0f;
                        return Scale(Mix(Color{0.5f, 0.25f, 0.62f}, Color{0.75f, 0.45f, 0.8f}, n), seam);
                    })});
    s.textures.push_back({"Virus/cytovirus_stalk.png", PaintSpeckled({0.92f, 0.78f, 0.82f}, 0.2f, 72u, 32)});
    s.textures.push_back({"Virus/cytovirus_knob.png", PaintSpeckled({1.0f, 0.45f, 0.15f}, 0.3f, 73u, 32)});
    return s;
}

} // namespace samplegen
