#pragma once
// A real ribbon on the drop host.
#include "DropTestSupport.h"
#include "RibBackTestSupport.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

// A ribbon 400 x 80 on the drop host, showing two 40-px buttons "a" (x 2..42) and "b" (x 42..82).
struct TDropRibbon : TRibbonOnHost {
    TDropHostOf<TRibTestHost> DHost;
    explicit TDropRibbon(const QByteArray &iParentToolUniqId = {})
    {
        Rib->CurTools = nullptr;
        DHost.DefaultWidth = 400;
        DHost.SubMax = 3;
        L = std::make_unique<TTools>(ItemClassOf<TTool>, iParentToolUniqId.isEmpty() ? 0 : 1, Rib, TestBar(),
                                     iParentToolUniqId, &DHost);
        Rib->ABars = &DHost;
        Rib->CurTools = L.get();
    }
    // The drop host goes first: the ribbon, which goes with the base, is given back the base's host.
    ~TDropRibbon()
    {
        Rib->CurTools = nullptr;
        L.reset();
        Rib->ABars = &Host;
    }
    void ShowTwo() { ASSERT_TRUE(Show("Tool=0,Button,a\r\nWidth=40\r\n\r\nTool=0,Button,b\r\nWidth=40\r\n")); }
    QStringList Ids() const
    {
        QStringList R;
        for (Integer I = 0; I < L->Count(); ++I)
            R << QString::fromLatin1(L->GetItem(I)->D.UniqId);
        return R;
    }
};
