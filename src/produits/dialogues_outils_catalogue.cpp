/*
 * Builds the dialogs opened by the catalogue tools: a branch-to-branch copy, a report progress
 * box, a statistics summary, and pickers for a branch and a report format. Each picker has two
 * halves: a builder wires buttons to numeric result codes, then a coroutine awaits the dialog and
 * turns the code into an answer, or into an empty one when the code is not its own. Builder and
 * coroutine must therefore agree on the codes. The copy dialog works differently: it runs the
 * function it was given and closes itself once that has finished.
 */
#include "produits/dialogues_outils_catalogue.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/taches.h"
#include "produits/outils_catalogue.h"
#include "ui/barre_attente.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/surface.h"
#include "ui/voile.h"

// The work itself comes in as a function, so the dialog only gathers two branch ids. With a
// parent, it attaches to that widget's top-level window; a null parent is accepted too.
CopieProduitsDialog::CopieProduitsDialog(const Rows& succursales, Copie copie, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr), _copie(std::move(copie)) {
  setObjectName(QStringLiteral("copieProduits"));
  setWindowTitle(QStringLiteral("Copier les produits"));
  setMinimumWidth(440);
  auto* l = disposition::colonne(this, {24, 20, 24, 16}, 12);
  l->addWidget(libelle::simple(QStringLiteral("Copier les produits"), this, "titre"));
  auto* aide = libelle::simple(
      QStringLiteral("Sélectionnez la succursale de provenance et la succursale cible"), this);
  aide->setWordWrap(true);
  l->addWidget(aide);
  const auto liste = [&](const char* nom, const QString& libelle) {
    // The parameter hides the namespace of the same name, but lookup before `::` ignores
    // variables, so both uses resolve as intended.
    l->addWidget(libelle::simple(libelle, this, "petit"));
    auto* c = new QComboBox(this);
    c->setObjectName(QString::fromLatin1(nom));
    c->setAccessibleName(libelle);
    c->setPlaceholderText(libelle);
    // StrongFocus accepts Tab and clicks but not the mouse wheel, so scrolling over a list does
    // not give it the focus.
    c->setFocusPolicy(Qt::StrongFocus);
    // The text shown is "name (sector)", while the id travels as item data; confirmer() reads the
    // data, so the wording can change without touching the copy.
    for (const Row& s : succursales)
      c->addItem(s.value(QStringLiteral("nom_succursal")).toString() + QStringLiteral(" (") +
                     s.value(QStringLiteral("secteur")).toString() + QLatin1Char(')'),
                 s.value(QStringLiteral("id_suc")).toString());
    // Index -1 means no choice: the placeholder shows and majBoutons() keeps the button disabled.
    // The signal is connected only after this, because majBoutons() dereferences _source, _cible
    // and _confirmer, which are still null while the first list is being filled.
    c->setCurrentIndex(-1);
    connect(c, &QComboBox::currentIndexChanged, this, &CopieProduitsDialog::majBoutons);
    l->addWidget(c);
    return c;
  };
  _source = liste("source", QStringLiteral("Succursale de provenance"));
  _cible = liste("cible", QStringLiteral("Succursale cible"));
  l->addStretch();
  auto* rangee = new QHBoxLayout;
  rangee->addStretch();
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), this, "discret", QStringLiteral("annuler"));
  connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
  rangee->addWidget(annuler);
  _pile = new QStackedWidget(this);
  _confirmer = bouton::simple(QStringLiteral("Confirmer"), _pile, "primaire", QStringLiteral("confirmer"));
  connect(_confirmer, &QPushButton::clicked, this,
          [this] { lancerTache(confirmer(), QStringLiteral("copie des produits")); });
  auto* attente = barreAttente::creer(_pile, QStringLiteral("copieEnCours"));
  attente->setFixedWidth(110);
  // The order of insertion matters: page 0 is the button and page 1 the waiting bar, and
  // confirmer() uses these indexes both to switch pages and to detect a running copy.
  _pile->addWidget(_confirmer);
  _pile->addWidget(attente);
  // Fixing the stack to the button's height keeps the row from changing size when the bar replaces
  // the button.
  _pile->setFixedHeight(_confirmer->sizeHint().height());
  rangee->addWidget(_pile);
  l->addLayout(rangee);
  clavier::premierFocus(this, _source);
  clavier::actionPrincipale(this, _confirmer);
  // Sets the initial state by hand, since no selection signal has fired since the lists were
  // connected.
  majBoutons();
}

void CopieProduitsDialog::majBoutons() {
  _confirmer->setEnabled(_source->currentIndex() >= 0 && _cible->currentIndex() >= 0);
}

// Page 1 doubles as the "copy running" flag, so a second trigger during the copy returns without
// starting another. The guarded pointer is tested after the wait because the dialog may have been
// destroyed meanwhile, and touching _pile would then be invalid.
QCoro::Task<> CopieProduitsDialog::confirmer() {
  if (!_confirmer->isEnabled() || _pile->currentIndex() == 1) co_return;
  QPointer<CopieProduitsDialog> self(this);
  _pile->setCurrentIndex(1);
  co_await _copie(_source->currentData().toString(), _cible->currentData().toString());
  if (!self) co_return;
  _pile->setCurrentIndex(0);
  accept();
}

ProgressionRapportDialog::ProgressionRapportDialog(QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr) {
  setObjectName(QStringLiteral("progressionRapport"));
  setWindowTitle(QStringLiteral("Rapport Stock Restant"));
  setModal(true);
  setMinimumWidth(320);
  auto* l = disposition::colonne(this, {28, 28, 28, 28}, 22);
  auto* roue = barreAttente::creer(this, QStringLiteral("roue"));
  roue->setFixedWidth(160);
  l->addWidget(roue, 0, Qt::AlignHCenter);
  _message = libelle::simple(QStringLiteral("Préparation..."), this);
  _message->setObjectName(QStringLiteral("message"));
  _message->setAlignment(Qt::AlignCenter);
  _message->setWordWrap(true);
  QFont f = _message->font();
  f.setPointSizeF(11);
  _message->setFont(f);
  l->addWidget(_message);
}

void ProgressionRapportDialog::setMessage(const QString& m) { _message->setText(m); }
QString ProgressionRapportDialog::message() const { return _message->text(); }

// QDialog rejects itself on Escape by default, so the key is swallowed here; other keys keep their
// normal handling.
void ProgressionRapportDialog::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) return;  // the report closes it, not the user
  QDialog::keyPressEvent(e);
}

namespace dialoguesCatalogue {

// `ecran` must not be null, as its window becomes the parent. The returned pointer stays valid
// only until the dialog closes, because closing deletes it; a caller that keeps it longer needs a
// QPointer.
QDialog* _showUpdateStatistics(QWidget* ecran, const QString& texte, bool aucuneMiseAJour) {
  auto* d = new QDialog(ecran->window());
  d->setObjectName(QStringLiteral("statistiquesCategories"));
  d->setWindowTitle(QStringLiteral("Terminée"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->resize(480, 460);
  auto* l = disposition::colonne(d, {24, 20, 24, 16}, 12);
  auto* titre = libelle::simple(QStringLiteral("Terminée"), d, "titre");
  titre->setObjectName(QStringLiteral("titre"));
  auto* tete = disposition::ligne(10);
  tete->addWidget(libelle::simple(QStringLiteral("✔"), d, "succes"));
  tete->addWidget(titre, 1);
  l->addLayout(tete);
  auto* defile = defilement::zone(d);
  auto* contenu = surface::fond(nullptr, "transparent");
  auto* v = disposition::colonne(contenu, {}, 20);
  auto* corps = libelle::simple(texte, contenu);
  corps->setObjectName(QStringLiteral("texte"));
  corps->setWordWrap(true);
  // Lets the user select the statistics with the mouse in order to copy them.
  corps->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont f = corps->font();
  f.setPointSizeF(11);
  corps->setFont(f);
  v->addWidget(corps);
  if (aucuneMiseAJour) {
    auto* a = libelle::simple(
        QStringLiteral(
            "⚠️ Aucune mise à jour nécessaire - toutes les catégories sont déjà synchronisées."),
        contenu, "attention");
    a->setObjectName(QStringLiteral("aucuneMiseAJour"));
    a->setWordWrap(true);
    police::gras(a);
    v->addWidget(a);
  }
  v->addStretch();
  // The content was created without a parent; the scroll area takes ownership of it here.
  defile->setWidget(contenu);
  l->addWidget(defile, 1);
  auto* ok = bouton::simple(QStringLiteral("OK"), d, "primaire", QStringLiteral("ok"));
  QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  l->addWidget(ok, 0, Qt::AlignRight);
  clavier::premierFocus(d, ok);
  clavier::actionPrincipale(d, ok);
  poserVoile(d);
  d->open();
  return d;
}

namespace {
// Returns the dialog without opening it. Each button ends it with 100 plus its row index, which
// keeps the answers clear of QDialog's own codes, 0 for rejected and 1 for accepted.
QDialog* construireChoixSuccursale(QWidget* ecran, const Rows& succursales) {
  auto* d = new QDialog(ecran->window());
  d->setObjectName(QStringLiteral("choixSuccursale"));
  d->setWindowTitle(QStringLiteral("Sélectionner une succursale"));
  d->setMinimumWidth(420);
  auto* l = disposition::colonne(d, {20, 18, 20, 18}, 6);
  l->addWidget(libelle::simple(QStringLiteral("Sélectionner une succursale"), d, "titre"));
  auto* defile = defilement::zone(d);
  auto* contenu = surface::fond(nullptr, "transparent");
  auto* v = disposition::colonne(contenu, {}, 4);
  for (int i = 0; i < succursales.size(); ++i) {
    const Row& s = succursales[i];
    QString nom = s.value(QStringLiteral("nom_succursal")).toString();
    if (nom.isEmpty()) nom = QStringLiteral("Sans nom");
    auto* b =
        new QPushButton(nom + QLatin1Char('\n') + s.value(QStringLiteral("secteur")).toString(), contenu);
    b->setObjectName(QStringLiteral("succursale_") + QString::number(i));
    b->setProperty("role", "secondaire");
    b->setMinimumHeight(52);
    // The index is captured by value, since the loop variable is gone by the time of the click.
    // The third branch, i = 2, closes with 102.
    QObject::connect(b, &QPushButton::clicked, d, [d, i] { d->done(100 + i); });
    v->addWidget(b);
    if (i == 0) clavier::premierFocus(d, b);
  }
  v->addStretch();
  defile->setWidget(contenu);
  l->addWidget(defile, 1);
  // The height grows by 58 pixels per branch up to 520: three branches give 110 + 174 = 284, while
  // eight would give 574 and are capped, leaving the rest to scrolling.
  d->resize(460, std::min(520, 110 + 58 * int(succursales.size())));
  return d;
}

}  // namespace

// The rows are taken by value so that the coroutine still owns them after the wait. A code of 102
// gives succursales[2]; codes below 100 or past the end of the list give nullopt, as does a screen
// that is already gone.
QCoro::Task<std::optional<Row>> choisirSuccursale(QPointer<QWidget> ecran, Rows succursales) {
  if (!ecran) co_return std::nullopt;
  QPointer<QDialog> d = construireChoixSuccursale(ecran, succursales);
  const int r = co_await outilsCatalogue::attendreDialogue(d);
  if (r < 100 || r - 100 >= succursales.size()) co_return std::nullopt;
  co_return succursales[r - 100];
}

namespace {
// One format chip: `valeur` ends up in the answer and in the object name, `libelle` is the text on
// the button.
struct ChoixFormat {
  const char* valeur;
  const char* libelle;
};

// The chips only record a format in the shared string and leave the dialog open; the two entries
// below them close it, with code 10 or 11. Sharing the string lets choisirFormat() read the choice
// without going through the dialog.
QDialog* construireFormat(QWidget* ecran, std::shared_ptr<QString> format) {
  auto* d = new QDialog(ecran->window());
  d->setObjectName(QStringLiteral("typeRapport"));
  d->setWindowTitle(QStringLiteral("Type de rapport"));
  d->setMinimumWidth(440);
  auto* l = disposition::colonne(d, {24, 20, 24, 16}, 8);
  l->addWidget(libelle::simple(QStringLiteral("Type de rapport"), d, "titre"));
  auto* sous = libelle::simple(QStringLiteral("Format du fichier"), d);
  QFont sf = sous->font();
  sf.setWeight(QFont::DemiBold);
  sous->setFont(sf);
  l->addWidget(sous);
  auto* puces = disposition::ligne(8);
  auto* groupe = new QButtonGroup(d);
  auto* aide = libelle::simple(
      QStringLiteral(
          "Colonnes du modèle d'import, prêtes à être rechargées dans « Importer les produits (Excel) »."),
      d, "petit");
  aide->setObjectName(QStringLiteral("aideImport"));
  aide->setWordWrap(true);
  aide->hide();
  static const ChoixFormat choix[] = {
      {"pdf", "📄  PDF"}, {"excel", "▦  Excel"}, {"import", "⤒  Excel réimportable"}};
  for (const auto& c : choix) {
    // The label holds symbols outside Latin-1 and must be decoded as UTF-8; the plain ASCII value
    // can use fromLatin1.
    auto* b = bouton::simple(QString::fromUtf8(c.libelle), d, "puce",
                             QStringLiteral("format_") + QString::fromLatin1(c.valeur));
    b->setCheckable(true);
    // setChecked() does not emit clicked, so the handler below does not run for the preselected
    // chip. The help text, hidden above, matches the initial "pdf".
    b->setChecked(QLatin1String(c.valeur) == *format);
    groupe->addButton(b);
    QObject::connect(b, &QPushButton::clicked, d, [format, aide, v = QString::fromLatin1(c.valeur)] {
      *format = v;
      aide->setVisible(v == QLatin1String("import"));
    });
    puces->addWidget(b);
  }
  puces->addStretch();
  l->addLayout(puces);
  l->addWidget(aide);
  l->addSpacing(10);
  auto* filet = new QFrame(d);
  filet->setFrameShape(QFrame::HLine);
  l->addWidget(filet);
  const auto entree = [&](const char* nom, const QString& libelle, int code) {
    auto* b = bouton::simple(libelle, d, "secondaire", QString::fromLatin1(nom), 44);
    QObject::connect(b, &QPushButton::clicked, d, [d, code] { d->done(code); });
    l->addWidget(b);
    return b;
  };
  auto* tous = entree("tous", QStringLiteral("☰  Tous les produits"), 10);
  entree("avecStock", QStringLiteral("📦  Produits avec stock > 0"), 11);
  clavier::premierFocus(d, tous);
  return d;
}

}  // namespace

// Joins the scope and the format with a bar: code 11 with the Excel chip gives "stock|excel". A
// chip picked before closing without an entry is dropped, because any code but 10 and 11 returns
// an empty string.
QCoro::Task<QString> choisirFormat(QPointer<QWidget> ecran) {
  if (!ecran) co_return QString();
  auto format = std::make_shared<QString>(QStringLiteral("pdf"));
  QPointer<QDialog> d = construireFormat(ecran, format);
  const int r = co_await outilsCatalogue::attendreDialogue(d);
  if (r != 10 && r != 11) co_return QString();
  co_return (r == 10 ? QStringLiteral("all|") : QStringLiteral("stock|")) + *format;
}

}  // namespace dialoguesCatalogue
