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
#include "ui/disposition.h"
#include "ui/fournisseur_theme.h"
#include "ui/libelle.h"
#include "ui/theme.h"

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
  const int cote = 21;
  QPixmap pm(cote * 2, cote * 2);
  pm.setDevicePixelRatio(2);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont f = parent->font();
  f.setPixelSize(19);
  p.setFont(f);
  p.setPen(couleur);
  p.drawText(QRect(0, 0, cote, cote), Qt::AlignCenter, glyphe);
  p.end();
  auto* l = new QLabel(parent);
  l->setObjectName(QStringLiteral("iconeEntree"));
  l->setPixmap(pm);
  l->setFixedSize(cote, cote);
  l->setProperty("couleurIcone", couleur.name());
  return l;
}

}  // namespace

QColor couleurIconeMenu() { return theme::estSombre() ? QColor(0x9E, 0x9E, 0x9E) : theme::kBleuMarque; }

QColor couleurDescriptionMenu() {
  return theme::estSombre() ? QColor(0xBD, 0xBD, 0xBD) : QColor(0x75, 0x75, 0x75);
}

QAction* itemMenuDecrit(QMenu* menu, const QString& description, const QString& icone, const QString& label,
                        const QString& cle, const OptionsItemMenu& options) {
  auto* action = new QWidgetAction(menu);
  action->setText(label);
  action->setData(cle);
  action->setObjectName(QStringLiteral("menu_") + cle);
  auto* w = new LigneMenuDecrit(menu, action);
  w->setObjectName(QStringLiteral("ligne_") + cle);
  w->setMinimumWidth(320);
  w->setMaximumWidth(380);
  // Icon and label on the first line; the description under the label, 2 below it, indented by the
  // icon and its gap.
  auto* colonne = disposition::colonne(w, {16, 10, 16, 10}, 2);
  auto* premiere = disposition::ligne(12);
  premiere->addWidget(iconeMenuDecrit(icone, options.couleurIcone.value_or(couleurIconeMenu()), w));
  auto* titre = libelle::simple(label, w, {}, QStringLiteral("libelle"));
  QFont ft = titre->font();
  ft.setWeight(QFont::DemiBold);
  titre->setFont(ft);
  premiere->addWidget(titre, 1);
  colonne->addLayout(premiere);
  if (!description.trimmed().isEmpty()) {
    auto* d = new QLabel(w);
    d->setObjectName(QStringLiteral("description"));
    d->setTextFormat(Qt::PlainText);
    d->setContentsMargins(33, 0, 0, 0);
    d->setStyleSheet(QStringLiteral("color: %1;").arg(couleurDescriptionMenu().name()));
    QFont fd = d->font();
    fd.setPixelSize(12);  // 11.5
    d->setFont(fd);
    // At most two lines, ending in an ellipsis.
    const QFontMetrics fm(fd);
    // Measured at the narrowest the entry may be drawn.
    const int largeur = 320 - 16 - 33 - 16;
    QString texte = description;
    if (fm.boundingRect(QRect(0, 0, largeur, 1000), Qt::TextWordWrap, texte).height() > fm.lineSpacing() * 2)
      texte = fm.elidedText(texte, Qt::ElideRight, largeur * 2 - fm.horizontalAdvance(QStringLiteral("……")));
    d->setText(texte);
    d->setWordWrap(true);
    d->setMaximumHeight(int(fm.lineSpacing() * 1.3 * 2) + 2);
    colonne->addWidget(d);
  }
  // Measured at the width it is drawn: a wrapped label's own guess makes a one-line description as tall
  // as three, and the row would spread its lines apart.
  w->setFixedHeight(std::max(48, colonne->hasHeightForWidth() ? colonne->heightForWidth(w->minimumWidth())
                                                              : colonne->sizeHint().height()));
  colonne->addStretch(1);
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
    if (auto* t = FournisseurTheme::instance())
      t->basculerTheme();
    else
      theme::appliquer(!theme::estSombre());
  };
  return {
      itemMenuDecrit(
          menu, QStringLiteral("Change l'apparence de l'application sur cet appareil seulement."),
          sombre ? QStringLiteral("☀") : QStringLiteral("☾"),
          sombre ? QStringLiteral("Passer en mode clair") : QStringLiteral("Passer en mode sombre"),
          QStringLiteral("BasculerTheme"), bascule),
      itemMenuDecrit(menu,
                     QStringLiteral("Commandez BrivexPOS, BrivexPrinter, papier et consommables, livrés chez "
                                    "vous."),
                     QStringLiteral("⌂"), QStringLiteral("Boutique du Groupe Vorsa"),
                     QStringLiteral("BoutiqueVorsa")),
      itemMenuDecrit(menu, QStringLiteral("Que voulez-vous faire ? Tutoriels en vidéo, audio et PDF."),
                     QStringLiteral("✍"), QStringLiteral("Guide sur l'utilisation"),
                     QStringLiteral("ManuelSecteur")),
      itemMenuDecrit(
          menu,
          QStringLiteral("Un problème, un achat, une idée : votre demande devient un ticket suivi par "
                         "notre équipe."),
          QStringLiteral("☎"), QStringLiteral("Contacter l'assistance"), QStringLiteral("DemandeAssistance")),
      itemMenuDecrit(
          menu,
          QStringLiteral("Les agents officiels du Groupe Vorsa : vérifiez que la personne qui vous sert "
                         "en fait partie."),
          QStringLiteral("⛨"), QStringLiteral("Notre équipe"), QStringLiteral("NotreEquipe")),
  };
}
