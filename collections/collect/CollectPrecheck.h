#pragma once
// The checks a collection passes before anything is written, run while the
// collect dialog is open so that a refusal keeps what was typed: the
// profile's right to write the documents the generation procedure makes
// (when the invoice is asked for), then the run's questions and checks on
// the documents (PrepareCollection), then the editor's question on an
// invoice dated before the last document of its numbering.

#include <optional>

#include "collect/CollectRun.h"

namespace velmarp::collections {

// The plan of `base` with `choices`, ready to be written; nothing when a
// check refused it (the user was told) or the user stopped at a question.
std::optional<CollectPlan> PrecheckCollection(const documents::DocumentContext& context, const CollectPlan& base,
                                              const CollectChoices& choices);

}  // namespace velmarp::collections
