#pragma once

class QDialog;

namespace sw {

// Opens a modal screen. Screens never call exec() themselves, so a test can
// take the dialog, drive it and hand back its result without blocking.
class ModalRunner
{
public:
    virtual ~ModalRunner() = default;
    virtual int run(QDialog &dialog) = 0;
};

class ExecModalRunner : public ModalRunner
{
public:
    int run(QDialog &dialog) override;
};

} // namespace sw
