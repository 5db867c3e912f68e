#pragma once

#include "demo/table_encoder.h"

// The descriptions of the three demo models' settings blocks.
namespace torvik::demo::models {

const AttribTableDesc& zentraGtAttribs();
const ParamBlockDesc& zentraGtParams();
const AttribTableDesc& zentraMiniAttribs();
const ParamBlockDesc& zentraMiniParams();
const AttribTableDesc& zentraXlAttribs();
const ParamBlockDesc& zentraXlParams();

}  // namespace torvik::demo::models
