#include "model/TriggerObj.h"

#include "diagram/ObjectKind.h"

CTriggerObj::CTriggerObj()
{
    m_nType = kKindTrigger;
    m_strGroupName = kName;
    m_strName = kName;
    m_nHeight = 200;
}
