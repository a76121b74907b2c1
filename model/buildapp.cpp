#include "model/buildapp.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QProgressBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/ui/formposition.h"
#include "platform/ui/qtstring.h"

namespace {

QProgressBar* Bar(QWidget* owner, QVBoxLayout& layout, const QString& caption, QGroupBox** box = nullptr)
{
    auto* group = new QGroupBox(caption, owner);
    auto* bar = new QProgressBar(group);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    (new QVBoxLayout(group))->addWidget(bar);
    layout.addWidget(group);
    if (box)
        *box = group;
    return bar;
}

} // namespace

TfrmBuildApp::TfrmBuildApp(QWidget* owner, const std::string& name) : QDialog(owner)
{
    setObjectName("frmBuildApp");
    auto* layout = new QVBoxLayout(this);
    Tokenise = Bar(this, *layout, "Generating Tokens");
    Source = Bar(this, *layout, "Generating Source Code");
    Exec = Bar(this, *layout, "Compiling", &GroupBox2);
    setWindowTitle("Building " + ToQString(name));
    GroupBox2->setTitle(GroupBox2->title() + " " + ToQString(name));
    resize(461, 133);
    MoveToScreenCenter(*this);
}

void TfrmBuildApp::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    for (QProgressBar* bar : {Tokenise, Source, Exec})
        bar->setValue(0);
}

void TfrmBuildApp::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
