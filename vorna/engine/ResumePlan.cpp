#include "ResumePlan.h"

#include <algorithm>

ResumePlan ResumePlan::make(qint64 length, qint64 rollbackAmount, bool verify)
{
    ResumePlan plan;
    plan.writeFrom = rollbackAmount > 0 && rollbackAmount < length ? length - rollbackAmount : length;
    plan.requestFrom = verify ? plan.writeFrom - std::min(kVerifySpan, plan.writeFrom) : plan.writeFrom;
    return plan;
}
