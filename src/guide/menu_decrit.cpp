#include "guide/menu_decrit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "guide/fiche_aide.h"
#include "ui/theme.h"
#include "ui/theme_provider.h"

namespace {

// One described entry: drawn highlighted while the menu has it active, triggers on click.
// Its hover moves go on up to the menu (left ignored), which makes the entry under the pointer active
// without scrolling; QMenu::setActiveAction would centre the entry and slide another one under the
// pointer.
class LigneMenuDecrit : public QWidget {
 public:
  LigneMenuDecrit(QMenu* menu, QAction* action) : QWidget(menu), _menu(menu), _action(action) {
    setMouseTracking(true);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton || !_action) return;
    QPointer<QMenu> menu = _menu;
    _action->trigger();
    if (menu) menu->close();
  }
  void paintEvent(QPaintEvent*) override {
    if (_menu && _menu->activeAction() == _action) {
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(theme::couleurs().survol);
      p.drawRoundedRect(rect().adjusted(4, 1, -4, -1), 6, 6);
    }
  }

 private:
  QPointer<QMenu> _menu;
  QPointer<QAction> _action;
};

QLabel* iconeMenuDecrit(const QString& glyphe, const QColor& couleur, QWidget* parent) {
  const int cote = 28;
  QPixmap pm(cote * 2, cote * 2);
  pm.setDevicePixelRatio(2);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont f = parent->font();
  f.setPointSizeF(15.75);  // 21 px
  p.setFont(f);
  p.setPen(couleur);
  p.drawText(QRect(0, 0, cote, cote), Qt::AlignCenter, glyphe);
  p.end();
  auto* l = new QLabel(parent);
  l->setPixmap(pm);
  l->setFixedSize(cote, cote);
  return l;
}

}  // namespace

QColor couleurIconeMenu() { return theme::estSombre() ? QColor(0xB0, 0xB6, 0xC0) : theme::kBleuMarque; }

QAction* itemMenuDecrit(QMenu* menu, const QString& description, const QString& icone, const QString& label,
                        const QString& cle, const OptionsItemMenu& options) {
  auto* action = new QWidgetAction(menu);
  action->setText(label);
  action->setData(cle);
  action->setObjectName(QStringLiteral("menu_") + cle);
  auto* w = new LigneMenuDecrit(menu, action);
  w->setObjectName(QStringLiteral("ligne_") + cle);
  w->setFixedHeight(description.trimmed().isEmpty() ? 48 : std::max(48, w->sizeHint().height()));
  w->setMinimumWidth(320);
  w->setMaximumWidth(380);
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(14, 4, 16, 4);
  l->setSpacing(12);
  l->addWidget(iconeMenuDecrit(icone, options.couleurIcone.value_or(couleurIconeMenu()), w));
  auto* textes = new QVBoxLayout;
  textes->setSpacing(0);
  auto* titre = new QLabel(label, w);
  titre->setObjectName(QStringLiteral("libelle"));
  titre->setTextFormat(Qt::PlainText);
  QFont ft = titre->font();
  ft.setWeight(QFont::DemiBold);
  titre->setFont(ft);
  textes->addWidget(titre);
  if (!description.trimmed().isEmpty()) {
    auto* d = new QLabel(w);
    d->setObjectName(QStringLiteral("description"));
    d->setTextFormat(Qt::PlainText);
    d->setProperty("role", "discret");
    QFont fd = d->font();
    fd.setPointSizeF(11.5 * 0.75);  // 11.5 px
    d->setFont(fd);
    // At most two lines: cut what the second line cannot hold.
    const QFontMetrics fm(fd);
    const int largeur = 380 - 14 - 28 - 12 - 16;
    QString texte = description;
    const QRect deux = fm.boundingRect(QRect(0, 0, largeur, fm.lineSpacing() * 2), Qt::TextWordWrap, texte);
    if (fm.boundingRect(QRect(0, 0, largeur, 1000), Qt::TextWordWrap, texte).height() > deux.height())
      texte = fm.elidedText(texte, Qt::ElideRight, largeur * 2 - fm.horizontalAdvance(QStringLiteral("……")));
    d->setText(texte);
    d->setWordWrap(true);
    d->setMaximumHeight(fm.lineSpacing() * 2 + 2);
    textes->addWidget(d);
  }
  l->addLayout(textes, 1);
  w->setFixedHeight(std::max(48, l->sizeHint().height()));
  // The pointer is the row's, whichever label it is over.
  for (QWidget* enfant : w->findChildren<QWidget*>()) enfant->setAttribute(Qt::WA_TransparentForMouseEvents);
  action->setDefaultWidget(w);
  if (options.onTap) QObject::connect(action, &QAction::triggered, menu, options.onTap);
  menu->addAction(action);
  return action;
}

QList<QAction*> itemsCommunsDashboard(QMenu* menu) {
  const bool sombre = theme::estSombre();
  OptionsItemMenu bascule;
  bascule.onTap = [] {
    if (auto* t = ThemeProvider::instance())
      t->toggleTheme();
    else
      theme::appliquer(!theme::estSombre());
  };
  return {
      itemMenuDecrit(
          menu, QStringLiteral("Change l'apparence de l'application."),
          sombre ? QStringLiteral("☀") : QStringLiteral("☾"),
          sombre ? QStringLiteral("Passer en mode clair") : QStringLiteral("Passer en mode sombre"),
          QStringLiteral("BasculerTheme"), bascule),
      itemMenuDecrit(menu, QStringLiteral("Matériel et services proposés par l'éditeur."),
                     QStringLiteral("✪"), QStringLiteral("Boutique du Groupe Vorsa"),
                     QStringLiteral("BoutiqueVorsa")),
      itemMenuDecrit(menu, QStringLiteral("Pas à pas, les écrans de votre secteur."), QStringLiteral("✍"),
                     QStringLiteral("Guide sur l'utilisation"), QStringLiteral("ManuelSecteur")),
      itemMenuDecrit(menu, QStringLiteral("Une question, un souci : écrivez-nous."), QStringLiteral("☎"),
                     QStringLiteral("Contacter l'assistance"), QStringLiteral("DemandeAssistance")),
      itemMenuDecrit(menu, QStringLiteral("Les agents officiels de l'éditeur."), QStringLiteral("☻"),
                     QStringLiteral("Notre équipe"), QStringLiteral("NotreEquipe")),
  };
}
