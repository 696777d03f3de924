# run-control tests
