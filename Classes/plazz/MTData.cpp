/*
 * Builds a notification payload in one call; the autoreleased result lasts only if someone retains
 * it, as MTNotification::postNotify does.
 */
#include "plazz/MTData.h"

MTData* MTData::create(unsigned first, unsigned second, unsigned third, const std::string& firstText,
                       const std::string& secondText, const std::string& thirdText) {
    auto* data = new MTData;
    data->m_dwData1 = first;
    data->m_dwData2 = second;
    data->m_dwData3 = third;
    data->m_str1 = firstText;
    data->m_str2 = secondText;
    data->m_str3 = thirdText;
    data->autorelease();
    return data;
}
