#pragma once

#include "automation/Control.h"

#include <QStringList>

// The control of the test library. It keeps its properties in members, refuses a put of
// Count when the container's change request says no, and raises its events from Fetch.
class TestWidget : public platform::automation::ControlBase {
public:
    TestWidget();
    ~TestWidget() override;

    void initNew() override;
    void load(const platform::automation::PropertyBag &bag) override;
    void save(platform::automation::PropertyBag &bag) const override;
    QWidget *widget() override { return nullptr; }
    QList<platform::automation::Guid> propertyPages() const override;

    // Instances alive in this library, so a test sees when the host released one.
    static int liveInstances();

private:
    void bindMembers();

    std::int32_t m_count = 0;
    std::int16_t m_small = 0;
    std::int16_t m_flag = 0; // VARIANT_BOOL as set
    std::int32_t m_mode = 0;
    QString m_title;
    QString m_secret;
    bool m_runMode = false;
};
