#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QColor>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "cartes/modeles_carte.h"
#include "cartes/profil_carte.h"

class PreferencesStore;
class QWidget;
struct EtatCarte;

namespace cartes {
// A print: the face ("recto", "verso", "les deux") and the copies, 1 to 20.
struct ChoixImpressionCarte {
  QString face = QStringLiteral("recto");
  int copies = 1;
};
// Makes the PDF again for a print choice, on a worker thread: it touches no widget.
using ReconstructeurCarte = std::function<QByteArray(QString face, int copies)>;
// The screen's short message at its bottom.
using DireCarte = std::function<void(const QString& texte, QColor couleur)>;
inline constexpr QRgb kRougeCarte = 0xFFD32F2F;

// The temporary copy "<base>_<epoch ms>.pdf"; throws when it cannot be written.
QString ecrireTemporaire(const QByteArray& pdf, const QString& base);
// The copy "Quovane/<base>_yyMMdd_HHmmss.pdf" (a second save in the same second replaces the first); empty
// when it cannot be made.
QString sauvegarderCarte(const QString& temporaire, const QString& base);

// The dialog "Options d'impression"; none when cancelled.
QCoro::Task<std::optional<ChoixImpressionCarte>> askPrintOptions(QPointer<QWidget> ecran);
// Asks the print choice, rebuilds the document and sends it to the document printer under the base name.
QCoro::Task<> imprimerCarte(QPointer<QWidget> ecran, QString base, ReconstructeurCarte reconstruire,
                            DireCarte dire);
// Writes the temporary copy, then offers "Imprimer", "Partager", "Afficher" and "Sauvegarder" while the
// screen is open; completes when the dialog is closed and its action done. A failed write throws.
QCoro::Task<> showPdfOptions(QPointer<QWidget> ecran, QByteArray pdf, QString base,
                             ReconstructeurCarte reconstruire, DireCarte dire);

// "Supprimer le modèle": asks, then removes the template from the design and saves the templates and the
// selection. `etat` belongs to the screen and is touched only while the screen lives; gives whether it went.
QCoro::Task<bool> deleteCustom(QPointer<QWidget> ecran, EtatCarte* etat, QString id, QString nom,
                               PreferencesStore* prefs);

// What a preset card's PDF is made from, read from the screen at the click.
struct DemandePdfCarte {
  GenreCarte genre = GenreCarte::eleve;
  Row titulaire;
  ContexteCarte contexte;
  int model = 0;
  int palette = 0;
  PresetTweak tweak;
  QString photoChoisie;  // the picked file, for the screen's own holder only
  QString logo;          // the firm's logo file, or empty
};
// What a requested card shows of its holder, with the logo and, only when the card shows one, the photo.
QCoro::Task<DonneesCarte> donneesDemande(DemandePdfCarte demande);
// The card of one holder in a preset style: recto and verso pages, then the options under the base name
// "carte_" and the holder's number. Failures show "Erreur génération : " and the error, on red.
QCoro::Task<> genererPdf(QPointer<QWidget> ecran, DemandePdfCarte demande, DireCarte dire);
// The document of that card: the two pages, or a print's pages.
QByteArray pdfPreset(const DonneesCarte& d, int model, int palette, const PresetTweak& tweak,
                     const QString& face = QStringLiteral("les deux"), int copies = 1);
}  // namespace cartes
