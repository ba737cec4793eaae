/*
 * Lets the user choose a branch from a bottom sheet, or the entry that stands for them all. The
 * rows come from the local table or from the server, and montrerChoixSuccursale chains the two
 * steps: charger builds the list, feuille shows it and waits for the answer. Both are coroutines,
 * so the screen may disappear while they are suspended and is held through a QPointer. A row is
 * identified by its index in the loaded list, carried in the list item's user role: -1 is the
 * "all" row, and -2 in the shared choice means nothing chosen yet.
 */
#include "ui/choix_succursale.h"
#include "ui/feuille_bas.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/icone_theme.h"
#include "ui/icones_statut_succursales.h"
#include "ui/libelle.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace {

// Sizes are fractions of the width, used on both axes. For a width of 100 the squares measure 36
// with a gap of 12, so x0 is (100 - 72 - 12) / 2 = 8 and they span 8 to 44 and 56 to 92.
void dessinerQuatreCarres(QPainter& p, const QSizeF& t, const QColor& c) {
  const double cote = t.width() * 0.36;
  const double ecart = t.width() * 0.12;
  const double x0 = (t.width() - 2 * cote - ecart) / 2;
  p.setPen(QPen(c, 1.6));
  for (int i = 0; i < 4; ++i)
    p.drawRoundedRect(QRectF(x0 + (i % 2) * (cote + ecart), x0 + (i / 2) * (cote + ecart), cote, cote), 2, 2);
}

void dessinerBoutique(QPainter& p, const QSizeF& t, const QColor& c) {
  iconesSuc::boutiqueTrait(p, t, c, 1.6);
}

void dessinerCoche(QPainter& p, const QSizeF& t, const QColor& c) {
  const double w = t.width();
  p.setPen(QPen(c, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPainterPath chemin(QPointF(w * 0.18, w * 0.52));
  chemin.lineTo(QPointF(w * 0.42, w * 0.74));
  chemin.lineTo(QPointF(w * 0.84, w * 0.28));
  p.drawPath(chemin);
}

QColor vertCoche() { return theme::estSombre() ? QColor(0x81, 0xC7, 0x84) : theme::kVertSucces; }

// Builds a row's content without a parent; the list takes ownership once the row is attached with
// setItemWidget.
QWidget* ligneFeuilleSuccursale(const QString& nom, const QString& detail, bool toutes, bool cochee) {
  auto* w = surface::fond(nullptr, "transparent");
  // Clicks must fall through to the list underneath, otherwise it would not report itemClicked for
  // the row.
  w->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* l = disposition::ligne(w, {16, 6, 16, 6}, 14);
  l->addWidget(toutes ? iconesSuc::tete(dessinerQuatreCarres, theme::accent, w)
                      : iconesSuc::tete(dessinerBoutique, theme::accent, w));
  auto* textes = disposition::colonne(0);
  auto* n = libelle::simple(nom, w, {}, QStringLiteral("nom"));
  QFont f = n->font();
  f.setWeight(QFont::DemiBold);
  n->setFont(f);
  textes->addWidget(n);
  if (!detail.isEmpty()) {
    auto* d = libelle::simple(detail, w, "petit", QStringLiteral("detail"));
    textes->addWidget(d);
  }
  // The stretch gives the texts the spare width, which pushes the check mark to the right edge.
  l->addLayout(textes, 1);
  if (cochee) {
    auto* c = iconesSuc::tete(dessinerCoche, vertCoche, w);
    c->setObjectName(QStringLiteral("coche"));
    l->addWidget(c);
  }
  return w;
}

// The item is appended by its constructor, which has to come before setItemWidget since that call
// needs an item already in the list.
void ajouterLigneSuccursale(QListWidget* liste, QWidget* contenu, int index, const QString& nomObjet) {
  auto* item = new QListWidgetItem(liste);
  item->setData(Qt::UserRole, index);
  item->setData(Qt::AccessibleTextRole, nomObjet);
  // The list does not size an item from its widget, so the height is set by hand: content 44 high
  // gives 56, content 70 high gives 70. The sheet's own height is later summed from these hints.
  item->setSizeHint(QSize(0, std::max(56, contenu->sizeHint().height())));
  liste->setItemWidget(item, contenu);
}

// Caps the sheet at nine tenths of the window's height and 640 in width. In a 400 by 800 window, a
// wanted height of 900 becomes 720 and the width is 400; the list scrolls to reach the rest.
void placerFeuilleSuccursales(QDialog* d, QWidget* fenetre, int hauteurVoulue) {
  if (!fenetre) return;
  const int h = std::min(hauteurVoulue, fenetre->height() * 9 / 10);
  const int w = std::min(fenetre->width(), 640);
  poserEnBas(d, fenetre, QSize(w, h));
}

}  // namespace

namespace succursales {

// The dialog is a child of the window and the returned widgets are children of the dialog, so the
// pointers are valid only while it lives. The list is not yet in the layout: the caller adds it,
// after anything it wants between title and list.
CadreFeuille cadreFeuille(QWidget* fenetre, const QString& nom, const QString& nomListe) {
  auto* d = new QDialog(fenetre, Qt::FramelessWindowHint | Qt::Dialog);
  d->setObjectName(nom);
  d->setAttribute(Qt::WA_StyledBackground);
  d->setProperty("role", QStringLiteral("feuille"));
  d->setWindowTitle(QStringLiteral("Choisir une succursale"));
  d->setModal(true);
  auto* l = disposition::colonne(d, {0, 8, 0, 12}, 8);
  auto* poignee = new QLabel(d);
  poignee->setProperty("role", QStringLiteral("poignee"));
  poignee->setFixedSize(48, 5);
  l->addWidget(poignee, 0, Qt::AlignHCenter);
  auto* titre =
      libelle::simple(QStringLiteral("Choisir une succursale"), d, "titre", QStringLiteral("titreFeuille"));
  titre->setContentsMargins(20, 4, 20, 4);
  l->addWidget(titre);
  auto* liste = new QListWidget(d);
  liste->setObjectName(nomListe);
  liste->setProperty("role", QStringLiteral("transparent"));
  liste->setFrameShape(QFrame::NoFrame);
  liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The lines draw their own texts: a selection fill would hide them; hover and focus still show.
  liste->setSelectionMode(QAbstractItemView::NoSelection);
  return {d, l, titre, liste};
}

// Parameters are taken by value because the coroutine outlives the call that started it. With no
// `courant` no row is ticked, an empty one ticks the "all" row, and an id ticks the matching
// branch.
QCoro::Task<std::optional<LigneSuccursale>> feuille(QPointer<QWidget> ecran, QList<LigneSuccursale> lignes,
                                                    std::optional<QString> courant) {
  if (!ecran) co_return std::nullopt;
  const CadreFeuille cadre =
      cadreFeuille(ecran->window(), QStringLiteral("feuilleSuccursales"), QStringLiteral("listeSuccursales"));
  QPointer<QDialog> d = cadre.dialogue;
  QVBoxLayout* l = cadre.colonne;
  QLabel* titre = cadre.titre;
  QListWidget* liste = cadre.liste;
  ajouterLigneSuccursale(
      liste,
      ligneFeuilleSuccursale(QString::fromUtf8(kToutes), {}, true, courant.has_value() && courant->isEmpty()),
      -1, QStringLiteral("toutes"));
  // The separator takes a list row of its own, so the first branch sits at list row 2 while its
  // index is 0. This is why the index is stored in the item and not read from its position.
  auto* separation = new QListWidgetItem(liste);
  separation->setFlags(Qt::NoItemFlags);
  separation->setSizeHint(QSize(0, 9));
  auto* trait = surface::cadre(nullptr, "separateur");
  trait->setFrameShape(QFrame::HLine);
  trait->setContentsMargins(16, 4, 16, 4);
  liste->setItemWidget(separation, trait);
  for (int i = 0; i < lignes.size(); ++i) {
    const LigneSuccursale& s = lignes[i];
    const bool cochee = courant.has_value() && !courant->isEmpty() && s.id == *courant;
    ajouterLigneSuccursale(liste, ligneFeuilleSuccursale(s.nom, s.detail, false, cochee), i, s.id);
  }
  liste->setCurrentRow(0);
  l->addWidget(liste, 1);

  // Shared with the handlers: a click can report the same line twice, the second time after the
  // sheet has closed and this frame is gone.
  auto choix = std::make_shared<int>(-2);
  const std::function<void(QListWidgetItem*)> choisir = [d, choix](QListWidgetItem* item) {
    // The first choice wins. The enabled test keeps the separator out: it has no user data, which
    // would read as 0, the first branch.
    if (!d || *choix != -2 || !item || !(item->flags() & Qt::ItemIsEnabled)) return;
    *choix = item->data(Qt::UserRole).toInt();
    d->accept();
  };
  // Mouse clicks and keyboard activation share one handler, and both connections end with the
  // dialog.
  QObject::connect(liste, &QListWidget::itemClicked, d, choisir);
  QObject::connect(liste, &QListWidget::itemActivated, d, choisir);
  clavier::retour(d);
  clavier::premierFocus(d, liste);

  // Margins, handle, spacings and some slack make 57, plus the title and the rows. With a title of
  // 30 and three branches at 56, that is 87 + 4 * 56 + 9 = 320.
  int hauteur = 8 + 5 + 8 + titre->sizeHint().height() + 8 + 12 + 16;
  for (int i = 0; i < liste->count(); ++i) hauteur += liste->item(i)->sizeHint().height();
  placerFeuilleSuccursales(d, ecran->window(), hauteur);
  // Gone with its window, the sheet leaves the choice at -2: nothing.
  co_await dialogueDate::attendre(d);
  // The "all" choice is a real result with an empty id, distinct from the empty optional of a
  // closed sheet.
  if (*choix == -1) co_return LigneSuccursale{{}, QString::fromUtf8(kToutes), {}, {}};
  if (*choix >= 0 && *choix < lignes.size()) co_return lignes[*choix];
  co_return std::nullopt;
}

// Failures end in an empty list, not an exception, so the sheet can still open with its "all" row
// alone. Local rows are sorted by name; server rows keep the order received. `db` is not touched
// when only the server is asked.
QCoro::Task<QList<LigneSuccursale>> charger(DatabaseService* db, QString idm, bool enLigneSeulement) {
  QList<LigneSuccursale> lignes;
  try {
    if (!enLigneSeulement) {
      Executor* ex = co_await db->database();
      for (const Row& r :
           ex->rawQuery(QStringLiteral("SELECT id_suc, nom_succursal FROM succursal WHERE idm = ? "
                                       "ORDER BY nom_succursal COLLATE NOCASE"),
                        {idm})) {
        const QString id = r.value(QStringLiteral("id_suc")).toString();
        const QVariant nom = r.value(QStringLiteral("nom_succursal"));
        lignes << LigneSuccursale{
            id, nom.isNull() ? QStringLiteral("Sans nom") : nom.toString(), QStringLiteral("ID: ") + id, {}};
      }
      co_return lignes;
    }
    const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get")},
                                  {QStringLiteral("idm"), idm}};
    ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(
        QStringLiteral("/meruva/mob/api_liste_succursale.php"), champs, 12000);
    // The body decides, whatever the HTTP status.
    if (rep.statutHttp == 0) co_return lignes;
    // A body that is not valid JSON gives a null document, which fails isObject and ends in the
    // same empty list as a refused status.
    const QJsonDocument doc = QJsonDocument::fromJson(rep.corps);
    if (!doc.isObject() || !serveur::status(doc.object())) co_return lignes;
    for (const QJsonValue& v : serveur::data(doc.object()).toArray()) {
      const QJsonObject o = v.toObject();
      // The id falls back to "id" when "id_suc" is missing or null, whereas the name falls back to
      // "succursal" only when the "nom_succursal" key is absent.
      const QJsonValue idSuc = o.value(QStringLiteral("id_suc"));
      const QString id =
          serveur::texte(idSuc.isUndefined() || idSuc.isNull() ? o.value(QStringLiteral("id")) : idSuc);
      QString nom = serveur::texte(o.contains(QStringLiteral("nom_succursal"))
                                       ? o.value(QStringLiteral("nom_succursal"))
                                       : o.value(QStringLiteral("succursal")));
      if (nom.isEmpty()) nom = QStringLiteral("Sans nom");
      lignes << LigneSuccursale{id, nom, QStringLiteral("ID: ") + id,
                                serveur::texte(o.value(QStringLiteral("secteur")))};
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << "montrerChoixSuccursale:" << e.what();
    // Rows read before the exception are dropped, so a partial list never passes for a complete
    // one.
    lignes.clear();
  }
  co_return lignes;
}

}  // namespace succursales

// An empty optional means no choice was made; callers must tell it apart from a result whose id is
// empty, which means all branches.
QCoro::Task<std::optional<SuccursaleChoisie>> montrerChoixSuccursale(QPointer<QWidget> ecran,
                                                                     DatabaseService* db, QString idm,
                                                                     bool enLigneSeulement) {
  const QList<LigneSuccursale> lignes = co_await succursales::charger(db, idm, enLigneSeulement);
  // The screen may have been closed or hidden during the load; the sheet must not open over
  // whatever replaced it.
  if (!ecran || !ecran->isVisible()) co_return std::nullopt;
  const auto choix = co_await succursales::feuille(ecran, lignes, std::nullopt);
  if (!choix) co_return std::nullopt;
  co_return SuccursaleChoisie{choix->id, choix->nom};
}
