// This file contains the picture run. The thumbnailer runs in the desktop's session for every file
// it is shown, so Mesa's shader cache is kept out of the user's cache folder for it; a refused
// input is told in the loader's words, the same the information panel shows.
#include "app/picture_command.h"

#include "app/picture_command_line.h"
#include "scene/model_picture.h"
#include "scene/model_problem.h"

#include "book/book_file_name.h"

#include "platform/core/text_conversion.h"
#include "platform/framework/offscreen_device.h"
#include "platform/graphics/png_writer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// Returns `status` unchanged, so a caller can report and leave in one statement. An empty subject
// also drops its colon: "viveruzi: reason" instead of "viveruzi: a.obj: reason".
int Tell(int status, const std::string& subject, const std::string& reason)
{
    std::fprintf(stderr, "viveruzi: %s%s%s\n", subject.c_str(), subject.empty() ? "" : ": ", reason.c_str());
    return status;
}

// Any kind other than these two, including one added later, counts as a refused input.
int StatusOfFailure(platform::FailureKind kind)
{
    return kind == platform::FailureKind::NotFound || kind == platform::FailureKind::Unreadable
               ? kPictureInputMissing
               : kPictureInputRefused;
}

// Draws the request's picture on `device`; the status and, for a failure, its words.
int DrawRequest(const PictureRequest& request, platform::OffscreenDevice& device)
{
    // Decided by the file's name alone. A book gives a picture of its rows for a thumbnail and of
    // its front model in the other modes; any other file is itself the model.
    const bool book = IsBookFileName(request.input);
    std::string modelPath = request.input;
    platform::Failure failure;
    if (book && request.mode == PictureMode::Thumbnail)
    {
        std::vector<std::vector<std::string>> rows;
        if (!ReadBookPictureModels(request.input, kBookPictureChains, kBookPictureObjects, rows, failure))
            return Tell(StatusOfFailure(failure.kind), request.input, failure.reason);
        // The status here means drawn: RunRequest writes the file afterwards.
        DrawBookPicture(device.device, rows, device.width, device.height);
        return kPictureWritten;
    }
    // On success `modelPath` names the front model, so a later loading failure is told against the
    // model's file and not the book.
    if (book && !ReadBookFrontModel(request.input, modelPath, failure))
        return Tell(StatusOfFailure(failure.kind), request.input, failure.reason);

    // Local on purpose of order: the mesh is destroyed on return, before RunRequest ends the scene
    // and closes the device.
    CShadedMesh mesh;
    ModelProblem problem;
    if (!LoadPictureModel(device.device, modelPath, mesh, problem))
        return Tell(StatusOfFailure(problem.kind), modelPath,
                    platform::WideToUtf8(ModelProblemText(problem)));
    const D3DVIEWPORT9 whole{0,    0,   static_cast<DWORD>(device.width), static_cast<DWORD>(device.height),
                             0.0f, 1.0f};
    DrawModelPicture(device.device, mesh, whole);
    return kPictureWritten;
}

int RunRequest(const PictureRequest& request)
{
    if (!std::filesystem::exists(request.input))
        return Tell(kPictureInputMissing, request.input, "file not found");
    // Must come before the device is opened, since Mesa reads its environment as it starts; the 1
    // replaces a value already set.
    if (request.mode == PictureMode::Thumbnail)
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);

    platform::OffscreenDevice device;
    platform::Failure failure;
    if (!device.Open(request.width, request.height, failure))
        return Tell(kPictureNoGraphics, "", failure.reason);
    if (FAILED(BeginScenePictures(device.device)))
    {
        // Called after a failed begin too, to release whatever part of it succeeded.
        EndScenePictures();
        return Tell(kPictureNoGraphics, "", "the scene's effect or environment cube cannot be read");
    }
    const int status = DrawRequest(request, device);
    // Read while the device is still open, and before the status is tested, so that success and
    // failure share one release path. After a failed drawing the pixels are dropped and no output
    // is written.
    const std::vector<std::uint8_t> pixels = device.ReadPixels();
    EndScenePictures();
    device.Close();
    if (status != kPictureWritten)
        return status;
    if (!platform::WritePng(request.output, request.width, request.height, pixels.data(), failure))
        return Tell(kPictureNotWritten, request.output, failure.reason);
    return kPictureWritten;
}

} // namespace

// No value means the line asks for no picture and the caller goes on; otherwise the value is the
// status of the finished run. The mode is tested first, so an error is told only for a picture
// request.
std::optional<int> RunPictureCommand(LPCWSTR commandLine)
{
    const PictureRequest request = PictureRequestFromCommandLine(commandLine);
    if (request.mode == PictureMode::None)
        return std::nullopt;
    if (!request.error.empty())
        return Tell(kPictureWrongCommandLine, "", request.error);
    return RunRequest(request);
}
