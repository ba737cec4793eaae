#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QRectF>
#include <QString>
#include <optional>

#include "impression/document_pdf.h"

// Declared order = stored index.
enum class PositionCachet { hautGauche, hautDroite, centre, basGauche, basCentre, basDroite };

QString libellePositionCachet(PositionCachet p);

// The settings to change; those left empty stay as they are.
struct ModifCachet {
  std::optional<bool> actif{};
  std::optional<QString> chemin{};
  std::optional<double> taille{};
  std::optional<double> opacite{};
  std::optional<PositionCachet> position{};
};

// The firm's stamp drawn over its transaction receipts: settings and image, process-wide.
class CachetRecu {
 public:
  static bool actif();
  static QString chemin();
  static double taillePct();
  static double opacite();
  static PositionCachet position();
  static std::optional<QByteArray> image();

  // Loads the five settings then the image; never fails (on error the stamp is off).
  static QCoro::Task<> charger();
  // Sets and stores each given setting; the image is not reloaded. Storage failures reach the caller.
  static QCoro::Task<> enregistrer(ModifCachet modif);
  // The page foreground for a receipt `largeur` points wide, or nothing without an image.
  static std::optional<CalquePdf> calque(double largeur);

  // The box of a stamp `largeurCachet` wide placed in `zone`, the image fitted whole in it.
  static QRectF placer(const QRectF& zone, double largeurCachet, double proportion, PositionCachet position);
  // Draws the stamp like ink: it darkens what lies under it, so the text stays readable below.
  static void dessinerTampon(QPainter& p, const QRectF& boite, const QImage& image, double opacite);

  // <documents>/img, where the picked image is copied.
  static QString dossierImages();
  // Tests put the documents folder elsewhere.
  static void setDossierDocuments(const QString& dossier);
};
