#pragma once
#include "session/RequestQueues.h"

namespace sw {

class TSysset;

// Prints the slip "00023" of one retrieval request with the variables our
// design uses (rmSWCFR_ID; rmSW_ID, rmSWM_No and rmCardLines for what the
// request names, which a venue's own design may ignore).
RequestQueues::Slip PrintRequestSlip(TSysset &sys, RequestQueues &queues, const Session &session, int callId,
                                     QString *error);

} // namespace sw
