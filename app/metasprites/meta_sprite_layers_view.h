#pragma once
#include <QAbstractScrollArea>

// "LayersView" of the MetaSprites page: a white pane that says the frame layers are still to come.
class CMetaSpriteLayersView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr const char* kTitle = "LAYERS VIEW";
    static constexpr const char* kComingSoon = "COMING SOON !";
    static constexpr QSize kScrollSize{100, 100};

    explicit CMetaSpriteLayersView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateExtent();
};
