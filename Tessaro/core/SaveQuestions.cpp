// The silent progress of a save nobody watches.
#include "SaveQuestions.h"

namespace {

class Silent : public ProgressReporter
{
public:
    void step(int, const QString &) override {}
    bool cancelled() const override { return false; }
};

} // namespace

std::unique_ptr<ProgressReporter> SilentProgress()
{
    return std::make_unique<Silent>();
}

std::unique_ptr<ProgressReporter> SaveQuestions::progress(const QString &, int)
{
    return SilentProgress();
}
