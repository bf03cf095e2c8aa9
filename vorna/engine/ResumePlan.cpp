/*
 * Computes the resume offsets.
 */
#include "ResumePlan.h"

#include <algorithm>

ResumePlan ResumePlan::make(qint64 length, qint64 rollbackAmount, bool verify, qint64 from)
{
    ResumePlan plan;
    const qint64 part = length - from;
    // For example, length 1000, rollback 200 and from 0 give writeFrom 800; with verify,
    // requestFrom is 0.
    plan.writeFrom = rollbackAmount > 0 && rollbackAmount < part ? length - rollbackAmount : length;
    plan.requestFrom
        = verify ? plan.writeFrom - std::min(kVerifySpan, plan.writeFrom - from) : plan.writeFrom;
    return plan;
}
