// filled in by the connection and table work
