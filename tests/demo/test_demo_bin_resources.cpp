// The demo tables as the Qt program finds them: resource items ":/bin/<id>".

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include "demo/demo_tables.h"

namespace torvik::demo {
namespace {

TEST(DemoBinResources, EveryItemReadsAsItsBlock) {
    for (int id : kDemoBinIds) {
        QFile item(QStringLiteral(":/bin/%1").arg(id));
        ASSERT_TRUE(item.open(QIODevice::ReadOnly)) << "item " << id;
        const QByteArray bytes = item.readAll();
        const std::vector<uint8_t> read(bytes.begin(), bytes.end());
        EXPECT_EQ(read, binResource(id)) << "item " << id;
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral(":/bin/135")));
}

}  // namespace
}  // namespace torvik::demo
