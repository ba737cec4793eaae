# Shows that RegleDates.cmake holds: named formats, the module's own texts, comments and texts that
# only look alike pass, and each format written by hand, added alone to a small tree, fails naming
# its file and line.
#   cmake -DDOSSIER=<scratch folder> -P RegleDatesEssai.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
set(essai_rd "${CMAKE_CURRENT_LIST_DIR}/RegleDates.cmake")
if(NOT DOSSIER)
  message(FATAL_ERROR "DOSSIER manquant")
endif()
set(racine "${DOSSIER}/arbre_dates")

set(essai_module [=[
inline const QString kJour = QStringLiteral("dd/MM/yyyy");
inline const QString kMois = QStringLiteral("MM");
]=])
set(essai_sain [=[
// Stored as "yyyy-MM-dd HH:mm:ss", shown as "dd/MM/yyyy".
QString f(const QDate& d, const QString& pays) {
  const QString lien = QStringLiteral("https://x.cd/a"); // then "yyyy-MM-dd"
  if (pays == QStringLiteral("MM")) return {};
  if (d.toString(formatsDate::kJour) == QLatin1String("add")) return {};
  /* "HH:mm" in a block comment */
  return d.toString(formatsDate::kMois) + QLatin1Char('"') + QStringLiteral("Heures : HH") + lien;
}
]=])

function(essai_rd_verifier attendu_ok motif)
  regle_essai_verifier("${essai_rd}" ${attendu_ok} "${motif}" DEFINITIONS "RACINE=${racine}"
                       SAIN "Code sain refusé" FAUTIF "Format écrit à la main accepté")
endfunction()

function(essai_rd_arbre_sain)
  file(REMOVE_RECURSE "${racine}")
  file(WRITE "${racine}/src/core/formats_date.h" "${essai_module}")
  file(WRITE "${racine}/src/recus/sain.cpp" "${essai_sain}")
endfunction()

essai_rd_arbre_sain()
essai_rd_verifier(TRUE "")

set(cas
    "src/a.cpp#\\n\\n  x = d.toString(QStringLiteral(\"dd/MM/yyyy\"))~\\n#src/a.cpp:3: format de date"
    "src/b.h#  inline const QString kFormat = \"yyyy-MM-dd\"~\\n#src/b.h:1: format de date"
    "src/c.cpp#  e = \"a\"~ t = m.toString(u\"yyyy-MM-dd H:m:s\"_s)~\\n#src/c.cpp:1: format de date"
    "src/d.cpp#  n = QLatin1Char('x')~\\n  champ->setDisplayFormat(QString::fromUtf8(\"hh:mm\"))~\\n#src/d.cpp:2: format de date"
    "src/e.cpp#  m = quand.toString(QStringLiteral(\"MM\"))~\\n#src/e.cpp:1: format de date"
    "src/f.cpp#  j = QLocale().toString(d, \"d MMM\")~ // \"yyyy\"\\n#src/f.cpp:1: format de date"
    "src/core/formats_date_bis.cpp#  k = QStringLiteral(\"yyyyMMddHHmmss\")~\\n#src/core/formats_date_bis.cpp:1: format de date")
regle_essai_cas(RACINE "${racine}" PREPARER essai_rd_arbre_sain VERIFIER essai_rd_verifier SEPARATEUR "#" CAS ${cas})
message(STATUS "Formats de date : le code sain passe, chaque format écrit à la main est nommé")
